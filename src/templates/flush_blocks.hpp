#pragma once

#include "common/json_parse.hpp"

namespace zorvik {

// Wraps every unmarked filament-spillage line of `change_filament_gcode` in
// "; FLUSH_START" / "; FLUSH_END" lines; other projects and lines stay byte for byte.
void wrap_filament_flush_blocks(json& project);

}  // namespace zorvik
