#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/json_parse.hpp"

namespace zorvik {

// The position of each slot's first entry in an array saved once per extruder variant: entry i of
// filament_self_index names the slot number of entry i, numbers never go back and every slot from
// 1 to `slots` is named. Empty when the index is not so.
std::vector<std::size_t> first_variant_positions(const json& self_index, std::uint64_t slots);

// True when the target's filament snapshot rules number each slot's extruder variants
// (filament_self_index under a slot_index rule): such a target reads several values per slot.
bool reads_slot_variants(const json& filament_snapshot);

// For a target that reads one value per slot: every per-slot array holding one value per extruder
// variant (as many as filament_self_index, which names each value's slot) keeps each slot's first
// variant, and filament_self_index becomes "1", "2", ... A project whose filament_self_index does
// not name its slots in order, or holds one entry per slot already, stays as it is.
void keep_first_variant_per_slot(json& project);

// Every per-extruder array (the filament keys and the extruder-change keys) holding a whole number
// of entries above one per slot for `slots` slots keeps each slot's first entry; the flush vector
// keeps each slot's load and unload volume.
void keep_first_entry_per_slot(json& project, std::uint64_t slots);

}  // namespace zorvik
