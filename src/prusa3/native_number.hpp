#pragma once

#include <string>

#include "common/json_parse.hpp"

namespace zorvik {

// A native number: a JSON number, a text holding one JSON number, an object whose `value` is a
// native number, or a non-empty array whose first element is one; the result is finite.
// Fails with "PrusaSlicer 3: empty numeric array" / "expected finite numeric value", or the
// JSON library's key error for an object without `value`.
double read_finite_number(const json& value);

// The text a classic-locale output stream writes for x with default settings (six significant
// digits, general notation): 0.4, 250, 1e-05, 1.23457e+06, -0.
std::string format_number_text(double x);

}  // namespace zorvik
