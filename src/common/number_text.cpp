#include "common/number_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

namespace zorvik {
namespace {

bool is_c_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The character at `pos`, or NUL past the end.
char at(std::string_view text, std::size_t pos) { return pos < text.size() ? text[pos] : '\0'; }

// Exponents are saturated far beyond any text length so the magnitude sum cannot overflow.
constexpr std::int64_t exponent_cap = 1'000'000'000'000'000;

// Decimal order of magnitude of the first non-zero digit; tells an underflow from an
// overflow when the conversion reports a result out of range.
std::int64_t decimal_magnitude(std::string_view integer_digits, std::string_view fraction_digits,
                               std::int64_t exponent) {
    const auto integer_lead = integer_digits.find_first_not_of('0');
    if (integer_lead != std::string_view::npos) {
        return static_cast<std::int64_t>(integer_digits.size() - integer_lead - 1) + exponent;
    }
    const auto fraction_lead = fraction_digits.find_first_not_of('0');
    if (fraction_lead == std::string_view::npos) return -1;  // all zeros: nothing can overflow
    return exponent - static_cast<std::int64_t>(fraction_lead + 1);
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

    const bool hex = rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X');
    if (hex) rest.remove_prefix(2);
    if (hex && (rest.front() == '+' || rest.front() == '-')) return NumberTextStatus::not_a_number;
    double value = 0;
    const auto result = std::from_chars(rest.data(), rest.data() + rest.size(), value,
                                        hex ? std::chars_format::hex : std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        return result.ptr == rest.data() + rest.size() ? NumberTextStatus::out_of_range
                                                       : NumberTextStatus::not_a_number;
    }
    if (result.ec != std::errc() || result.ptr != rest.data() + rest.size()) return NumberTextStatus::not_a_number;
    if (value != 0 && std::isfinite(value) && std::fabs(value) < std::numeric_limits<double>::min()) {
        return NumberTextStatus::out_of_range;
    }
    out = negative ? -value : value;
    return NumberTextStatus::number;
}

bool parse_finite_decimal(std::string_view text, double& out) {
    const std::size_t size = text.size();
    std::size_t pos = 0;
    const bool negative = at(text, 0) == '-';
    if (negative || at(text, 0) == '+') ++pos;
    const std::size_t integer_begin = pos;
    while (pos < size && is_digit(text[pos])) ++pos;
    const std::string_view integer_digits = text.substr(integer_begin, pos - integer_begin);
    std::string_view fraction_digits;
    if (at(text, pos) == '.') {
        const std::size_t fraction_begin = ++pos;
        while (pos < size && is_digit(text[pos])) ++pos;
        fraction_digits = text.substr(fraction_begin, pos - fraction_begin);
    }
    if (integer_digits.empty() && fraction_digits.empty()) return false;
    std::int64_t exponent = 0;
    if (at(text, pos) == 'e' || at(text, pos) == 'E') {
        ++pos;
        const bool exponent_negative = at(text, pos) == '-';
        if (exponent_negative || at(text, pos) == '+') ++pos;
        if (!is_digit(at(text, pos))) return false;
        for (; pos < size && is_digit(text[pos]); ++pos) {
            if (exponent < exponent_cap) exponent = exponent * 10 + (text[pos] - '0');
        }
        if (exponent_negative) exponent = -exponent;
    }
    if (pos != size) return false;

    // from_chars reads the view itself (no terminator needed) in the "C" format whatever
    // the process locale; it knows "-" but not "+".
    const char* first = text.data() + (at(text, 0) == '+' ? 1 : 0);
    const char* last = text.data() + size;
    const auto [end, error] = std::from_chars(first, last, out, std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        if (decimal_magnitude(integer_digits, fraction_digits, exponent) >= 0) return false;
        out = negative ? -0.0 : 0.0;
        return true;
    }
    return error == std::errc() && end == last && std::isfinite(out);
}

}  // namespace zorvik
