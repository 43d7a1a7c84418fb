#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/applied_keys.hpp"
#include "common/json_parse.hpp"
#include "common/key_set.hpp"
#include "project_settings/slot_plan.hpp"
#include "slots/slots.hpp"

namespace zorvik {

// Per project key, the source slot each output slot's values came from (absent: none).
using SlotSelectionMap = KeySlotPlans;

// Per output slot, keys whose value differs from what the slot's source material carries.
using SlotChangeSets = std::vector<KeySet>;

// Rebuilds every per-slot array of the project for the plan by the snapshot's array rules and
// the difference list for the output slots. `target_name` (target_label of the target data)
// names the target whose rules select no filament_settings_id.
void apply_filament_array_rules(json& project, const json& request, const json& package_dialect,
                                const json& machine_binding, const SlotPlan& plan, AppliedKeyList& applied_keys,
                                std::string_view target_name = {});

// The saved slot arrays of a project that keeps its own hardware, checked as the target_binding road
// checks them: the identity arrays agree, the flush vector holds one or two values per slot and the
// flush matrix whole square blocks. The colours are not checked: that road fills them from the palette.
void check_source_slot_arrays(const json& project);

// How many values one source slot holds in a per-slot array.
std::uint64_t filament_array_group_count(const json& array, const SlotPlan& plan, std::uint64_t group_size,
                                         bool allow_divisible, std::string_view key);

// Rebuilds the difference list for the plan's output slots from the source copy's list.
void project_difference_list(json& project, const json& source_copy, const json& snapshot, const SlotPlan& plan,
                             const SlotSelectionMap& selections, const KeySet& rule_keys,
                             const SlotChangeSets& changes);

}  // namespace zorvik
