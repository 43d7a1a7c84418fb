/*
 * Converts wipe-tower numbers and lists into the text forms a project stores.
 * format_wipe_tower_number takes the shortest round-trip text from std::to_chars, and when that
 * text has an exponent it passes mantissa and exponent to positional, which spells the number out
 * in plain digits. read_coordinate_array checks a per-plate coordinate member before copying it.
 * join_strings_semicolon rebuilds a ';'-separated list. Every formatting failure goes through
 * throw_unformattable.
 */
#include "wipe_tower/patch_text.hpp"

#include <array>
#include <charconv>
#include <string_view>
#include <system_error>

#include "common/number_text.hpp"
#include "wipe_tower/wipe_tower_error.hpp"

namespace zorvik {
namespace {

[[noreturn]] void throw_unformattable() { throw_wipe_tower_error("wipe tower number could not be formatted"); }

// Rewrites the mantissa and exponent of a shortest scientific form positionally.
std::string positional(std::string_view mantissa, std::string_view exponent_text) {
    if (exponent_text.empty()) throw_unformattable();
    std::string digits;
    long long before_point = -1;
    for (std::size_t i = 0; i < mantissa.size(); ++i) {
        if (mantissa[i] == '.') {
            before_point = static_cast<long long>(i);
        } else {
            digits.push_back(mantissa[i]);
        }
    }
    if (digits.empty()) throw_unformattable();
    // With no point, every digit sits before it; "1" from "1e+21" gives before_point 1.
    if (before_point < 0) before_point = static_cast<long long>(digits.size());
    std::size_t at = 0;
    const bool exponent_negative = exponent_text[0] == '-';
    if (exponent_negative || exponent_text[0] == '+') at = 1;
    if (at == exponent_text.size()) throw_unformattable();
    long long exponent = 0;
    for (; at < exponent_text.size(); ++at) {
        if (exponent_text[at] < '0' || exponent_text[at] > '9') throw_unformattable();
        exponent = exponent * 10 + (exponent_text[at] - '0');
    }
    // n is how many digits stand before the point in positional form; for "1.25" with exponent
    // "-3", digits "125", before_point 1, n = -2.
    const long long n = before_point + (exponent_negative ? -exponent : exponent);
    const auto length = static_cast<long long>(digits.size());
    // Continuing that example: "0." + "00" + "125" gives "0.00125". The next branch turns
    // "1.2345e2" (n 3) into "123.45", and the last one turns "1e+21" into "1" followed by 21
    // zeros.
    if (n <= 0) return "0." + std::string(static_cast<std::size_t>(-n), '0') + digits;
    if (n < length) return digits.substr(0, static_cast<std::size_t>(n)) + "." + digits.substr(static_cast<std::size_t>(n));
    return digits + std::string(static_cast<std::size_t>(n - length), '0');
}

}  // namespace

std::vector<json> read_coordinate_array(const json& project, const std::string& key) {
    const auto member = project.find(key);
    if (member == project.end()) return {};
    const std::string message = key + " must be an array of finite numeric strings";
    if (!member->is_array()) throw_wipe_tower_error(message);
    for (const json& element : *member) {
        double value = 0.0;
        // The parsed value is only a check and is thrown away; the elements are copied as they
        // stand.
        if (!element.is_string() || !parse_finite_decimal(element.get_ref<const std::string&>(), value)) {
            throw_wipe_tower_error(message);
        }
    }
    return member->get<std::vector<json>>();
}

std::string format_wipe_tower_number(double value, bool negative_zero) {
    // The flag applies only to a zero value. A double that is itself negative zero already comes
    // out of to_chars as "-0".
    if (negative_zero && value == 0.0) return "-0";
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    if (error != std::errc()) throw_unformattable();
    std::string_view text(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    std::string result;
    // The sign is taken off first so that positional sees only digits and the point.
    if (text.starts_with('-')) {
        result = "-";
        text.remove_prefix(1);
    }
    const auto exponent = text.find_first_of("eE");
    if (exponent == std::string_view::npos) return result.append(text);
    return result + positional(text.substr(0, exponent), text.substr(exponent + 1));
}

std::string join_strings_semicolon(const std::vector<std::string_view>& items) {
    // One separator is counted per item, one more than the join can use, so the reserve is never
    // too small.
    std::size_t length = items.size();
    for (const auto item : items) length += item.size();
    std::string joined;
    joined.reserve(length);
    for (const auto& item : items) {
        // The separator depends on output written so far, so leading empty items add nothing: {"",
        // "a"} gives "a", while {"a", ""} gives "a;".
        if (!joined.empty()) joined += ';';
        joined += item;
    }
    return joined;
}

}  // namespace zorvik
