#pragma once

#include "common/json_parse.hpp"

namespace zorvik {

// What identifies a PrusaSlicer 3 hardware configuration: {model, tool_count, tools}, each
// counted tool keyed by its decimal index with its id, type, features and feeder (null when
// the tool has none). Missing required members and wrong types fail with the library's errors.
json normalize_prusa_hw_config(const json& hw_config);

}  // namespace zorvik
