#pragma once

#include <string_view>

namespace zorvik {

// The number at the start of a text as the standard text-to-double conversion reads it in the
// "C" locale (leading white space skipped, trailing characters ignored), independent of the
// process locale. Throws std::invalid_argument "invalid stod argument" when no number starts
// the text and std::out_of_range "stod argument out of range" when its magnitude overflows or
// underflows.
double read_leading_number(std::string_view text);

}  // namespace zorvik
