#pragma once

#include <cstdint>

#include "common/json_parse.hpp"

namespace zorvik {

// The flat settings view of a normalised PrusaSlicer 3 project under the canonical keys
// (printer_model, filament_settings_id, printable_area, nozzle_diameter, prime tower keys, ...),
// the print settings first and the first tool's values over them. Reads only.
json flatten_prusa3_project(const json& project);

// hw_config.tool_count read as an unsigned count, refused above the slot cap: it sizes the lists built from it.
std::uint64_t read_prusa3_tool_count(const json& hw_config);

}  // namespace zorvik
