#pragma once

#include <cstddef>
#include <string_view>

#include "common/json_parse.hpp"

namespace zorvik {

// Rewrites, in place, the members "extruder" and "*_extruder" of a source object's or volume's
// settings from the source's extruder numbers to output ones through the object entry's
// source_slot_output_indexes (element e-1 is the output slot of source extruder e); extruder 0,
// the object's default, stays. Nothing changes when the entry has no source_slot_output_indexes.
void remap_source_object_extruders(json& settings, const json& object_entry, std::size_t material_count);

// Whether the settings member `key` holds an extruder number ("extruder" or "*_extruder").
bool names_extruder(std::string_view key);

// The output extruder number of the source extruder number `value`, as the remapping writes it; `value`
// itself when the entry has no source_slot_output_indexes or `value` is 0. Failures as the remapping's.
json output_extruder_number(const json& value, const json& object_entry, std::size_t material_count);

}  // namespace zorvik
