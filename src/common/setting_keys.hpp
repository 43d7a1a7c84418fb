#pragma once

#include <string_view>

namespace zorvik {

// A setting that belongs to a material: every "filament_*" key and a fixed list of per-material
// temperatures, fans, cooling and calibration values.
bool is_material_setting_key(std::string_view key);

// A member that describes a profile (identity, inheritance, compatibility) rather than
// configuring the printer; such members never enter a composed project from a profile.
bool is_profile_metadata_key(std::string_view key);

}  // namespace zorvik
