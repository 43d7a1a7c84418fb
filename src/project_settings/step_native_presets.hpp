#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/json_parse.hpp"
#include "common/key_set.hpp"

namespace zorvik {

// One output slot's target-native material: references into the caller's target data, which
// outlives the record.
struct NativeMaterialBinding {
    const json* material_binding = nullptr;
    const json* parameter_set = nullptr;
    std::string slot_label;  // names the slot in messages
    KeySet managed_keys;
};

// One record per output slot for the request's material_uid or material_uids.
std::vector<NativeMaterialBinding> resolve_native_material_bindings(const json& request, const json& canonical,
                                                                    const json& target, std::uint64_t slot_count);

// True when no slot's preset names more than one extruder variant: the presets then write one
// value per slot, so the project keeps each slot's first variant in every per-variant array.
bool writes_one_variant_per_slot(const std::vector<NativeMaterialBinding>& bindings);

// Refuses non-portable source G-code and plugin settings, then writes the managed target
// parameters and the native identity arrays of every slot.
void apply_native_material_parameters(json& project, const std::vector<NativeMaterialBinding>& bindings,
                                      const json& machine_binding);

// Keeps in each slot entry of the difference list only the portable source overrides.
void classify_snapshot_difference_entries(json& project, const json& package_dialect, std::uint64_t slot_count,
                                          const std::vector<NativeMaterialBinding>& bindings, const json& request);

}  // namespace zorvik
