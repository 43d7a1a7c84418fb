#pragma once

#include <set>
#include <string>
#include <vector>

#include "common/json_parse.hpp"
#include "project_settings/road_builtin_filament_snapshot.hpp"
#include "targets/targets.hpp"

namespace zorvik {

// What the built-in road needs of its palette: one native filament preset per slot, the
// combined snapshot of those presets and, for a variant-aware target, each slot's variants.
struct BuiltinMaterialSelection {
    json resolution;
    std::vector<std::string> selected_names;
    json snapshot = json::object();
    std::set<std::string, std::less<>> defaults_only_keys;  // snapshot keys that only fill gaps
    SlotVariants variants;
    bool retained = false;  // the compatibility project's own filament identities are used
};

struct BuiltinMaterialInputs {
    const json& request;
    const json& source_materials;
    const json& canonical;
    const json& target;
    const json& source;
    const std::string& machine_profile_name;
    NativeSourceCatalog& catalog;
    const json& build_plate_binding;
    bool compatibility_used;
    bool retained;
    const json* compatibility_settings;  // null without a compatibility project
};

// With SlotRecords::names_only the resolution's slot records hold their selected names alone: a
// caller that composes reads only a ready resolution's names.
BuiltinMaterialSelection select_builtin_materials(const BuiltinMaterialInputs& inputs, SlotRecords slot_records);

// Checks that the composed per-variant arrays follow the selected presets' variants in slot
// order and writes filament_self_index into the result's project settings.
void check_variant_projection(json& result, const std::vector<std::string>& selected_names,
                              const SlotVariants& slot_variants);

// The one option of that name, which has a text path.
const json& find_native_profile_option(const json& options, const std::string& name, const std::string& context);

}  // namespace zorvik
