#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/json_parse.hpp"
#include "targets/targets.hpp"

namespace zorvik {

// Text keys: ASCII-only case folding; blanks are space, tab, CR and LF.
std::string trim_upper(std::string text);
// The first family keyword ("PETG", "PLA", ...) the text names as a whole word, else trim_upper.
std::string normalise_material_type(std::string text);

// The one preset the rule chain picks for a slot (slot type in trim_upper form), if any.
std::optional<std::string> match_native_profile(const std::vector<std::string>& candidates,
                                                const std::string& slot_name, const std::string& slot_type,
                                                const std::string& preferred_name);

// Whether a preset of that type and name may serve a slot of that type and name.
bool profile_matches_basic_type(const std::string& slot_type, const std::string& preset_type,
                                const std::string& preset_name, const std::string& slot_name);

// One preset name per source_materials slot, "" where the request chose none.
std::vector<std::string> resolve_explicit_material_selection(const json& request, const json& target,
                                                             const json& source_materials);

// Predicates on the layers of a native filament profile.
bool profile_compatible_with_printer(const ProfileLayers& profile, const std::string& machine_profile_name);
// The setting that holds a build plate binding's temperatures, and whether the profile sets any
// of them (the setting named by that key) to more than zero.
std::string plate_temperature_key(const json& binding);
bool profile_supports_plate_temperatures(const ProfileLayers& profile, const std::string& key);
// A predicate on a filament profile option.
bool profile_supports_build_plate_uid(const json& option, const json& build_plate_uid);

}  // namespace zorvik
