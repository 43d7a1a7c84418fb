#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/json_parse.hpp"

namespace zorvik {

// The largest element count among the arrays filament_type, filament_settings_id,
// filament_vendor and filament_ids; 0 when none is an array.
std::uint64_t project_slot_count(const json& project);

// The first slot naming PLA and not PETG, else the first not naming PETG, looked up in
// filament_type and then filament_settings_id; 0 when neither gives one.
std::uint64_t default_source_slot(const json& project);

// `count` copies of the value.
json repeat_value(const json& value, std::uint64_t count);

// A per-slot array of `slots` groups of `group` values each, cut to the first `width` values of
// every group (a slot saved once per extruder variant keeps its first variant). Every slot's
// values must be present.
json keep_first_slot_entries(const json& values, std::uint64_t slots, std::uint64_t group, std::uint64_t width);

// Each slot's group of the array becomes its position number ("1", "2", ...).
void number_slot_groups(json& array, std::uint64_t slots);

}  // namespace zorvik
