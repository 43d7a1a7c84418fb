/*
 * Turns text into doubles the way the C library does in the "C" locale, using std::from_chars so
 * the process locale never matters. read_number_text reads a whole text after taking off white
 * space, one sign and a 0x prefix itself. read_leading_number first measures the longest number
 * prefix with number_end and its scanners, then hands exactly that slice to read_number_text.
 * parse_finite_decimal checks its strict grammar by hand, collecting the digit runs and a capped
 * exponent that decimal_magnitude uses to tell underflow from overflow.
 */
#include "common/number_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "common/value_text.hpp"

namespace zorvik {
namespace {

// The character at `pos`, or NUL past the end.
char at(std::string_view text, std::size_t pos) { return pos < text.size() ? text[pos] : '\0'; }

// Exponents are saturated far beyond any text length so the magnitude sum cannot overflow.
constexpr std::int64_t exponent_cap = 1'000'000'000'000'000;

// Decimal order of magnitude of the first non-zero digit; tells an underflow from an
// overflow when the conversion reports a result out of range.
std::int64_t decimal_magnitude(std::string_view integer_digits, std::string_view fraction_digits,
                               std::int64_t exponent) {
    // Example: integer digits "0012" with exponent 3 give lead 2, so 4 - 2 - 1 + 3 = 4, the order
    // of 1.2e4.
    const auto integer_lead = integer_digits.find_first_not_of('0');
    if (integer_lead != std::string_view::npos) {
        return static_cast<std::int64_t>(integer_digits.size() - integer_lead - 1) + exponent;
    }
    // Reached only when the integer part is empty or all zeros; fraction "005" with exponent 0
    // gives 0 - 3 = -3, the order of 5e-3.
    const auto fraction_lead = fraction_digits.find_first_not_of('0');
    if (fraction_lead == std::string_view::npos) return -1;  // all zeros: nothing can overflow
    return exponent - static_cast<std::int64_t>(fraction_lead + 1);
}

bool is_name_char(char c) { return is_ascii_digit(c) || c == '_' || (ascii_lower(c) >= 'a' && ascii_lower(c) <= 'z'); }

// `word` must be lower case, since only the text side is folded; `at` must not be past the text's
// end, or the size difference wraps.
bool starts_with_folded(std::string_view text, std::size_t at, std::string_view word) {
    if (text.size() - at < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (ascii_lower(text[at + i]) != word[i]) return false;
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
        // A lone point with no digit on either side is no mantissa, so "." yields `at`, while "5."
        // and ".5" both count.
        if (fraction > whole + 1 || whole > at) return fraction;
    }
    return whole;
}

// The end of an exponent introduced by one of `marks`, or `at` when none follows.
std::size_t exponent_end(std::string_view text, std::size_t at, std::string_view marks) {
    if (at >= text.size() || marks.find(text[at]) == std::string_view::npos) return at;
    std::size_t digits = at + 1;
    if (digits < text.size() && (text[digits] == '+' || text[digits] == '-')) ++digits;
    const std::size_t end = skip(text, digits, is_ascii_digit);
    // An exponent mark without digits is left unread, so "1e+" ends after the "1".
    return end > digits ? end : at;
}

// The end of the longest number the C conversion reads from `at` (after the sign), or `at`.
std::size_t number_end(std::string_view text, std::size_t at) {
    // "infinity" is tried before its prefix "inf" so that the longer spelling wins.
    if (starts_with_folded(text, at, "infinity")) return at + 8;
    if (starts_with_folded(text, at, "inf")) return at + 3;
    if (starts_with_folded(text, at, "nan")) {
        // A "nan(" whose name characters are not closed by ')' reads as a bare "nan", leaving the
        // parenthesis unread.
        if (at + 3 == text.size() || text[at + 3] != '(') return at + 3;
        const std::size_t tail = skip(text, at + 4, is_name_char);
        return tail < text.size() && text[tail] == ')' ? tail + 1 : at + 3;
    }
    // A "0x" with no hex digit after it falls to the decimal path, which reads the leading "0"
    // alone, so "0xg" ends after one character.
    if (text.size() - at > 2 && text[at] == '0' && ascii_lower(text[at + 1]) == 'x') {
        const std::size_t hex = mantissa_end(text, at + 2, is_hex_digit);
        if (hex > at + 2) return exponent_end(text, hex, "pP");
    }
    const std::size_t decimal = mantissa_end(text, at, is_ascii_digit);
    return decimal > at ? exponent_end(text, decimal, "eE") : at;
}

}  // namespace

NumberTextStatus read_number_text(std::string_view text, double& out) {
    std::size_t start = 0;
    while (start < text.size() && is_c_space(text[start])) ++start;
    std::string_view rest = text.substr(start);
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    // from_chars takes its own '-', which would let a second sign through.
    if (rest.empty() || rest.front() == '+' || rest.front() == '-') return NumberTextStatus::not_a_number;

    // from_chars in hex format reads digits without the 0x prefix, so it is taken off here; the
    // size test keeps a bare "0x" on the general path, where the trailing 'x' makes it no number.
    const bool hex = rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X');
    if (hex) rest.remove_prefix(2);
    // Rejects "0x-1", whose sign from_chars would otherwise accept after the prefix.
    if (hex && (rest.front() == '+' || rest.front() == '-')) return NumberTextStatus::not_a_number;
    double value = 0;
    const auto result = std::from_chars(rest.data(), rest.data() + rest.size(), value,
                                        hex ? std::chars_format::hex : std::chars_format::general);
    // Out of range counts only when the whole text was the number; trailing characters make it no
    // number at all.
    if (result.ec == std::errc::result_out_of_range) {
        return result.ptr == rest.data() + rest.size() ? NumberTextStatus::out_of_range
                                                       : NumberTextStatus::not_a_number;
    }
    if (result.ec != std::errc() || result.ptr != rest.data() + rest.size()) return NumberTextStatus::not_a_number;
    // A non-zero result below the smallest normal double is reported out of range, like an
    // underflow.
    if (value != 0 && std::isfinite(value) && std::fabs(value) < std::numeric_limits<double>::min()) {
        return NumberTextStatus::out_of_range;
    }
    // The sign taken off earlier is applied only on success; on any failure `out` keeps its old
    // value.
    out = negative ? -value : value;
    return NumberTextStatus::number;
}

bool parse_finite_decimal(std::string_view text, double& out) {
    const std::size_t size = text.size();
    std::size_t pos = 0;
    const bool negative = at(text, 0) == '-';
    if (negative || at(text, 0) == '+') ++pos;
    const std::size_t integer_begin = pos;
    while (pos < size && is_ascii_digit(text[pos])) ++pos;
    const std::string_view integer_digits = text.substr(integer_begin, pos - integer_begin);
    std::string_view fraction_digits;
    if (at(text, pos) == '.') {
        const std::size_t fraction_begin = ++pos;
        while (pos < size && is_ascii_digit(text[pos])) ++pos;
        fraction_digits = text.substr(fraction_begin, pos - fraction_begin);
    }
    // No digit before or after the point: "", "+", "." and "-.e5" fail here.
    if (integer_digits.empty() && fraction_digits.empty()) return false;
    std::int64_t exponent = 0;
    if (at(text, pos) == 'e' || at(text, pos) == 'E') {
        ++pos;
        const bool exponent_negative = at(text, pos) == '-';
        if (exponent_negative || at(text, pos) == '+') ++pos;
        if (!is_ascii_digit(at(text, pos))) return false;
        for (; pos < size && is_ascii_digit(text[pos]); ++pos) {
            // Once the cap is reached further digits are dropped, so the exponent stays below 1e16
            // and exponent * 10 + 9 fits in 64 bits.
            if (exponent < exponent_cap) exponent = exponent * 10 + (text[pos] - '0');
        }
        if (exponent_negative) exponent = -exponent;
    }
    // Any character after the number, white space included, fails the strict read.
    if (pos != size) return false;

    // from_chars reads the view itself (no terminator needed) in the "C" format whatever
    // the process locale; it knows "-" but not "+".
    const char* first = text.data() + (at(text, 0) == '+' ? 1 : 0);
    const char* last = text.data() + size;
    const auto [end, error] = std::from_chars(first, last, out, std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        // A non-negative magnitude means the value was too large and is refused; otherwise it
        // underflowed and reads as a zero with the text's sign, so "-1e-400" gives -0.0.
        if (decimal_magnitude(integer_digits, fraction_digits, exponent) >= 0) return false;
        out = negative ? -0.0 : 0.0;
        return true;
    }
    return error == std::errc() && end == last && std::isfinite(out);
}

double read_leading_number(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && is_c_space(text[start])) ++start;
    std::size_t digits = start;
    // The sign is skipped only for measuring; the slice handed on still starts at `start`, so
    // read_number_text applies it.
    if (digits < text.size() && (text[digits] == '+' || text[digits] == '-')) ++digits;
    // Example: "  -12abc" gives start 2, digits 3 and end 5, so "-12" is read and "abc" is
    // ignored.
    const std::size_t end = number_end(text, digits);
    if (end == digits) throw std::invalid_argument("invalid stod argument");
    double value = 0;
    switch (read_number_text(text.substr(start, end - start), value)) {
        case NumberTextStatus::number:
            return value;
        case NumberTextStatus::out_of_range:
            throw std::out_of_range("stod argument out of range");
        case NumberTextStatus::not_a_number:
            break;
    }
    // A measured prefix that the whole-text reader still rejects ends in the same invalid-argument
    // error.
    throw std::invalid_argument("invalid stod argument");
}

}  // namespace zorvik
