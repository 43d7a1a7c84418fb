#pragma once

#include <string>
#include <string_view>

#include "common/json_parse.hpp"
#include "source_materials/material_match.hpp"

namespace zorvik {

// The value a slot's member takes when the slot is converted to generic PETG; null when
// the key has no conversion.
json petg_slot_value(std::string_view key, const json& current, const SourceMaterialMatch& match);

// The trimmed preset name with its first PLA family name replaced by the new name; an empty
// name gives the new name.
std::string replace_pla_family_name(std::string_view preset_name, std::string_view new_name);

}  // namespace zorvik
