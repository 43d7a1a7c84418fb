#pragma once

#include <cstdint>

#include "common/json_parse.hpp"

namespace zorvik {

// Folds the material slots of several native source projects into the output project's slots
// (the ids the request names, in ascending order); returns {merged_slots, source_slot_mappings}.
json merge_prusa3_source_projects(json& project, const json& request, const json& target);

// The native record of one source material slot: preset, filament values, tool features and
// the tool's material instances.
json collect_prusa3_slot_values(const json& container, std::uint64_t index);

// The hardware description without the members that name material instances.
json strip_material_instances_by_config(json hw_config);

}  // namespace zorvik
