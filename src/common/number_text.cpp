#include "common/number_text.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace zorvik {
namespace {

bool is_c_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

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

}  // namespace zorvik
