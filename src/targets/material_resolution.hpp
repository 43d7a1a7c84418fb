#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/json_parse.hpp"

namespace zorvik {

// Chooses one native filament preset per source material slot, or records why it cannot
// (a MaterialResolution: materials, issues, ready, per-plate compatibility). Raises only
// for malformed input; an unresolvable slot is an issue.
//   native_source: default_filament_profile_names / default_filament_profile_name
//   options: FilamentProfileOption list; build_plates: MachineBuildPlate list
// With SlotRecords::names_only a slot's record holds its selected name alone, for a caller that
// reads only the selected names of a ready resolution (and asks again for a full one otherwise).
enum class SlotRecords { full, names_only };
json resolve_native_materials(const json& request, const json& native_source, const json& target,
                              const json& source_materials, const json& build_plate_binding, const json& options,
                              const json& build_plates, SlotRecords slot_records = SlotRecords::full);

// A MaterialIssue; an absent index is written as null.
json make_material_issue(const std::string& code, std::optional<std::uint64_t> material_index,
                         const std::string& material_name, const std::string& material_type,
                         const json& build_plate_uid, const std::string& message);

}  // namespace zorvik
