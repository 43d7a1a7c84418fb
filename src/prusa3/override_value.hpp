#pragma once

#include "common/json_parse.hpp"

namespace zorvik {

// Checks a value against a native field spec ({"type", optional "min"/"max", "enum_values"})
// and returns its stored native form: a signed integer (Int, OptInt or null), a real (Float),
// {"is_percent", "value"} (Percentage, FloatOrPercentage), a boolean (Bool), or the value itself
// (Enum, String). Fails with "PrusaSlicer 3: ..." or the JSON library's errors.
json check_native_override_value(json value, const json& spec);

}  // namespace zorvik
