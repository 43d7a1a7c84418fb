/*
 * Formats finite doubles and arrays of them as text that does not depend on the locale, checks
 * that a text holds an exact count of finite numbers, and reads the project's layer height.
 * for_each_token splits text on blanks, tabs, line feeds and carriage returns. parse_numeric_text
 * walks the tokens twice: once to count them, then once to check each one.
 */
#include "metadata/number_text.hpp"

#include <charconv>
#include <cmath>
#include <locale>
#include <sstream>

#include "common/number_text.hpp"
#include "metadata/field_checks.hpp"
#include "metadata/strict_input.hpp"

namespace zorvik {
namespace {

bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Calls `visit` with each whitespace-separated token in order until it answers false.
template <typename Visit>
void for_each_token(std::string_view text, Visit&& visit) {
    // An empty or all-separator text never calls visit.
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && is_separator(text[pos])) ++pos;
        if (pos == text.size()) return;
        const std::size_t start = pos;
        while (pos < text.size() && !is_separator(text[pos])) ++pos;
        if (!visit(text.substr(start, pos - start))) return;
    }
}

// A text read as one number by a classic-locale stream, white space allowed around it.
bool read_number_text(const std::string& text, double& out) {
    std::istringstream stream(text);
    // The classic locale makes "." the only decimal point, whatever the global locale is.
    stream.imbue(std::locale::classic());
    stream >> out;
    if (stream.fail()) return false;
    // Trailing white space is consumed and the end must then be reached: "0.2 " reads, while
    // "0.2mm" and "0.2 0.3" fail.
    stream >> std::ws;
    return stream.eof();
}

}  // namespace

std::string format_finite_number(double value, std::string_view label) {
    if (!std::isfinite(value)) throw_metadata_components_error(std::string(label) + " must be finite");
    char buffer[64];
    // Seventeen significant digits give back the same double when read; the 64-byte buffer holds
    // any such text.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
    return std::string(buffer, result.ptr);
}

std::string format_numeric_array(const json& value, std::size_t count, std::string_view label) {
    if (!value.is_array() || value.size() != count) {
        throw_metadata_components_error(std::string(label) + " must contain exactly " + std::to_string(count) +
                                        " numeric values");
    }
    std::string text;
    for (const json& element : value) {
        if (!element.is_number()) throw_metadata_components_error(std::string(label) + " must contain only numeric values");
        const double number = element.get<double>();
        if (!std::isfinite(number)) throw_metadata_components_error(std::string(label) + " must contain only finite values");
        if (!text.empty()) text += ' ';
        text += format_finite_number(number, label);
    }
    return text;
}

void parse_numeric_text(std::string_view text, std::size_t count, std::string_view label) {
    std::size_t tokens = 0;
    // Counting stops at count + 1 tokens, so a long text is not scanned to its end: with count 3
    // and five tokens, counting stops at 4 and fails.
    for_each_token(text, [&](std::string_view) { return ++tokens <= count; });
    if (tokens != count) {
        throw_metadata_components_error(std::string(label) + " must contain exactly " + std::to_string(count) +
                                        " finite numeric values");
    }
    // The zero-based position of the first token that is not a finite decimal goes into the error
    // message.
    std::size_t index = 0;
    for_each_token(text, [&](std::string_view token) {
        double number = 0;
        if (!parse_finite_decimal(token, number)) {
            throw_metadata_components_error(std::string(label) + " contains an invalid finite numeric value at " +
                                            std::to_string(index));
        }
        ++index;
        return true;
    });
}

double read_final_layer_height(const json& project) {
    const json& member = require_metadata_member(project, "layer_height", "final project settings");
    double height = 0;
    bool read = false;
    // Integer and floating JSON numbers are both read as double.
    if (member.is_number()) {
        height = member.get<double>();
        read = true;
    } else if (member.is_string()) {
        read = read_number_text(member.get_ref<const std::string&>(), height);
    }
    // Zero, negative, infinite and unreadable values are all refused with one message.
    if (!read || !std::isfinite(height) || height <= 0) {
        throw_metadata_components_error("final project settings.layer_height must be a positive number");
    }
    return height;
}

}  // namespace zorvik
