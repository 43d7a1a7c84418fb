/*
 * Reads the number at the start of a text as the C conversion would, without depending on the
 * process locale. number_end scans past the sign for the longest prefix shaped as infinity, inf,
 * nan with an optional parenthesized tail, a hex mantissa with a p exponent, or a decimal mantissa
 * with an e exponent. read_leading_number then passes only that prefix to read_number_text and
 * turns its status into the stod exceptions.
 */
#include "common/leading_number.hpp"

#include <stdexcept>

#include "common/number_text.hpp"

namespace zorvik {
namespace {

bool is_c_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_name_char(char c) { return is_digit(c) || c == '_' || (lower(c) >= 'a' && lower(c) <= 'z'); }

// Compares the case-folded text against a lowercase `word`; the length check first keeps every
// index inside `text`.
bool starts_with_folded(std::string_view text, std::size_t at, std::string_view word) {
    if (text.size() - at < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (lower(text[at + i]) != word[i]) return false;
    }
    return true;
}

template <typename Digit>
std::size_t skip(std::string_view text, std::size_t at, Digit digit) {
    while (at < text.size() && digit(text[at])) ++at;
    return at;
}

// The end of digits with an optional point (at least one digit in all), or `at` when none.
template <typename Digit>
std::size_t mantissa_end(std::string_view text, std::size_t at, Digit digit) {
    const std::size_t whole = skip(text, at, digit);
    if (whole < text.size() && text[whole] == '.') {
        const std::size_t fraction = skip(text, whole + 1, digit);
        // A point with no digit on either side is no mantissa: "." gives back `at`, while "5." and
        // ".5" both take the point.
        if (fraction > whole + 1 || whole > at) return fraction;
    }
    return whole;
}

// The end of an exponent introduced by one of `marks`, or `at` when none follows.
std::size_t exponent_end(std::string_view text, std::size_t at, std::string_view marks) {
    if (at >= text.size() || marks.find(text[at]) == std::string_view::npos) return at;
    std::size_t digits = at + 1;
    if (digits < text.size() && (text[digits] == '+' || text[digits] == '-')) ++digits;
    const std::size_t end = skip(text, digits, is_digit);
    // A mark without digits after it, as in "1e+", is left unread, so the number ends before the
    // mark.
    return end > digits ? end : at;
}

// The end of the longest number the C conversion reads from `at` (after the sign), or `at`.
std::size_t number_end(std::string_view text, std::size_t at) {
    // "infinity" is tried before "inf" so that the longer spelling is consumed whole.
    if (starts_with_folded(text, at, "infinity")) return at + 8;
    if (starts_with_folded(text, at, "inf")) return at + 3;
    if (starts_with_folded(text, at, "nan")) {
        // An unclosed tail such as "nan(abc" reads as "nan" alone.
        if (at + 3 == text.size() || text[at + 3] != '(') return at + 3;
        const std::size_t tail = skip(text, at + 4, is_name_char);
        return tail < text.size() && text[tail] == ')' ? tail + 1 : at + 3;
    }
    // When no hex digit follows "0x", as in "0xg", this falls through to the decimal read, which
    // takes "0" alone.
    if (text.size() - at > 2 && text[at] == '0' && lower(text[at + 1]) == 'x') {
        const std::size_t hex = mantissa_end(text, at + 2, is_hex_digit);
        if (hex > at + 2) return exponent_end(text, hex, "pP");
    }
    const std::size_t decimal = mantissa_end(text, at, is_digit);
    return decimal > at ? exponent_end(text, decimal, "eE") : at;
}

}  // namespace

double read_leading_number(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && is_c_space(text[start])) ++start;
    std::size_t digits = start;
    if (digits < text.size() && (text[digits] == '+' || text[digits] == '-')) ++digits;
    const std::size_t end = number_end(text, digits);
    // Empty or white-space-only text, or a lone sign, ends up here.
    if (end == digits) throw std::invalid_argument("invalid stod argument");
    double value = 0;
    // The substring keeps the sign and drops the leading white space and any trailing characters.
    switch (read_number_text(text.substr(start, end - start), value)) {
        case NumberTextStatus::number:
            return value;
        case NumberTextStatus::out_of_range:
            throw std::out_of_range("stod argument out of range");
        case NumberTextStatus::not_a_number:
            break;
    }
    throw std::invalid_argument("invalid stod argument");
}

}  // namespace zorvik
