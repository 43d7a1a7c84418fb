#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/json_parse.hpp"

namespace zorvik {

// 17 significant digits in general notation, independent of the process locale
// (0.2 -> "0.20000000000000001", 1.0 -> "1", 1e17 -> "1e+17"); refuses a value that is
// not finite with label + " must be finite".
std::string format_finite_number(double value, std::string_view label);

// An array of exactly `count` finite JSON numbers as number texts separated by blanks.
std::string format_numeric_array(const json& value, std::size_t count, std::string_view label);

// Refuses a text that is not exactly `count` finite decimal numbers separated by blanks,
// tabs, line feeds or carriage returns. The text itself is kept as given by the caller.
void parse_numeric_text(std::string_view text, std::size_t count, std::string_view label);

// The project's `layer_height` (number, or text of one number) as a finite positive double.
double read_final_layer_height(const json& project);

}  // namespace zorvik
