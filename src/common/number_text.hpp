#pragma once

#include <string_view>

namespace zorvik {

enum class NumberTextStatus { number, not_a_number, out_of_range };

// Reads the whole text as the C library's text-to-double conversion does in the "C" locale
// (leading white space, a sign, decimal or 0x-hexadecimal digits, inf, infinity, nan), but
// without depending on the process locale. Like that conversion it reports a magnitude that
// overflows, or underflows to zero or below the normal range, as out of range.
NumberTextStatus read_number_text(std::string_view text, double& out);

// The one strict reader of decimal number texts: optional sign, digits with an optional
// point (at least one digit in all), optional exponent, nothing else; the whole text must
// be consumed and the value finite. Independent of the process locale. On false `out`
// must not be used. An underflowing text reads as zero (or a subnormal) and succeeds.
bool parse_finite_decimal(std::string_view text, double& out);

// The number at the start of a text as the standard text-to-double conversion reads it in the
// "C" locale (leading white space skipped, trailing characters ignored), independent of the
// process locale. Throws std::invalid_argument "invalid stod argument" when no number starts
// the text and std::out_of_range "stod argument out of range" when its magnitude overflows or
// underflows.
double read_leading_number(std::string_view text);

}  // namespace zorvik
