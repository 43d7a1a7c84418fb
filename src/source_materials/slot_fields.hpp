#pragma once

#include <cstdint>
#include <string_view>

#include "common/json_parse.hpp"

namespace zorvik {

// OrcaSlicer: per-extruder filament arrays keep the first entry of each slot's group.
void fill_per_extruder_arrays(json& project, const json& source_snapshot, std::uint64_t n);

// FlashStudio: the native per-slot fields for n slots.
void fill_flashstudio_native_fields(json& project, std::uint64_t n);

// A copy of the first element of the array under `key`, else the default text.
json first_array_value_or(const json& project, std::string_view key, std::string_view default_text);

}  // namespace zorvik
