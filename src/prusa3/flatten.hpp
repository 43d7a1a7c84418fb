#pragma once

#include <cstdint>

#include "common/json_parse.hpp"

namespace zorvik {

// Tool and feeder slot counts above this are refused: they size the lists built from them.
inline constexpr std::uint64_t max_prusa3_tool_count = 256;

// The flat settings view of a normalised PrusaSlicer 3 project under the canonical keys
// (printer_model, filament_settings_id, printable_area, nozzle_diameter, prime tower keys, ...),
// the print settings first and the first tool's values over them. Reads only.
json flatten_prusa3_project(const json& project);

// hw_config.tool_count read as an unsigned count, refused above max_prusa3_tool_count.
std::uint64_t read_prusa3_tool_count(const json& hw_config);

}  // namespace zorvik
