#pragma once

#include <cstdint>
#include <string_view>

#include "common/applied_keys.hpp"
#include "common/json_parse.hpp"
#include "project_settings/slot_plan.hpp"

namespace zorvik {

// Checks the final difference list against the slot layout and adds the applied keys to its
// process entry; with no applied keys nothing happens.
void update_snapshot_difference_list(json& project, const json& package_dialect, std::uint64_t slot_count,
                                     const AppliedKeyList& applied_keys, bool merged);

// Checks the project's difference list, or creates it as empty entries, before wipe-tower changes.
void ensure_snapshot_difference_list(json& project, const json& target, std::uint64_t slot_count, bool merged);

// Adds one key to the machine entry (the first tail entry) of the project's difference list.
void add_machine_difference_key(json& project, const json& snapshot, std::uint64_t slot_count, std::string_view key);

// Sets the snapshot's cut-retraction filament keys to "nil" per slot and machine keys to "0".
void apply_cut_retraction_disable(json& project, const json& package_dialect, std::uint64_t slot_count,
                                  AppliedKeyList& applied_keys);

// Records the request's colour members in the slot entries they cover.
void apply_snapshot_colours(json& project, const json& request, const json& package_dialect);

// Makes the first slot's identity the project's default_filament_profile.
void apply_snapshot_default_filament_profile(json& project, const json& package_dialect, std::uint64_t slot_count);

// Makes the identity of the first explicitly sourced output slot the default_filament_profile.
void refresh_snapshot_filament_identity(json& project, const json& package_dialect, const SlotPlan& plan);

}  // namespace zorvik
