// The automatic hardware mode's decision between target bindings and the source's own hardware.
#include <string>

#include <gtest/gtest.h>

#include "source_materials/auto_binding.hpp"
#include "source_materials/source_materials.hpp"

namespace zorvik {
namespace {

// Two X1 machine bindings differ only by nozzle. On the 0.4 nozzle, PLA, PETG and PETG-CF are
// native presets while ABS has write_policy preserve. The PLA and PETG profiles lead to parameter
// sets managing nozzle_temperature and filament_start_gcode. The array rules name filament_colour
// and filament_flow_ratio, and name filament_cost only as merged_only.
json binding_target() {
    return json::parse(R"({
        "target_contract": {"slicer_id": "BambuStudio"},
        "machine_bindings": [
            {"printer_model": "X1", "nozzle_diameter": ["0.6"], "machine_uid": "m:x1", "nozzle_uid": "n:0.6"},
            {"printer_model": "X1", "nozzle_diameter": ["0.4"], "machine_uid": "m:x1", "nozzle_uid": "n:0.4"}
        ],
        "material_bindings": [
            {"machine_uid": "m:x1", "nozzle_uid": "n:0.6", "material_uid": "material:pla", "native_profile_id": "PLA 0.6",
             "write_policy": "target_native_preset", "material_profile_key": "pla"},
            {"machine_uid": "m:x1", "nozzle_uid": "n:0.4", "material_uid": "material:pla", "native_profile_id": "Whatever",
             "write_policy": "target_native_preset", "material_profile_key": "pla"},
            {"machine_uid": "m:x1", "nozzle_uid": "n:0.4", "material_uid": "material:petg", "native_profile_id": "PETG",
             "write_policy": "target_native_preset", "material_profile_key": "petg"},
            {"machine_uid": "m:x1", "nozzle_uid": "n:0.4", "material_uid": "material:petg_cf", "native_profile_id": "petg-cf",
             "write_policy": "target_native_preset", "material_profile_key": "petg"},
            {"machine_uid": "m:x1", "nozzle_uid": "n:0.4", "material_uid": "material:abs", "native_profile_id": "ABS",
             "write_policy": "preserve", "material_profile_key": "petg"}
        ],
        "material_profiles": [{"material_profile_key": "pla", "target_parameter_set_key": "s1"},
                              {"material_profile_key": "petg", "target_parameter_set_key": "s2"}],
        "target_parameter_sets": [
            {"target_parameter_set_key": "s1", "managed_parameter_keys": ["nozzle_temperature"],
             "target_parameters": {"nozzle_temperature": {}}},
            {"target_parameter_set_key": "s2", "managed_parameter_keys": ["filament_start_gcode"],
             "target_parameters": {"filament_start_gcode": {}}}
        ],
        "package_dialect": {"filament_snapshot": {"array_rules": [
            {"keys": ["filament_colour", "filament_flow_ratio"]}, {"keys": ["filament_cost"], "merged_only": true}]}}
    })");
}

// Four source slots on the 0.4 nozzle, with material types PETG, PLA, PLA and PETG.
json four_slot_project() {
    return json::parse(R"({"printer_model": "X1", "nozzle_diameter": ["0.4"],
        "filament_type": ["PETG", "PLA", "PLA", "PETG"], "filament_settings_id": ["a", "b", "c", "d"],
        "filament_colour": ["#1", "#2", "#3", "#4"], "nozzle_temperature": ["1", "2", "3", "4"]})");
}

// Each colour is #C plus the entry index, and a null type leaves material_type out.
json palette(std::initializer_list<const char*> types) {
    json entries = json::array();
    int index = 0;
    for (const char* type : types) {
        json entry = {{"colour", "#C" + std::to_string(index++)}};
        if (type != nullptr) entry["material_type"] = type;
        entries.push_back(entry);
    }
    return entries;
}

TEST(DeriveTargetBindingRequest, BindsTheMachineAndEveryMaterial) {
    // The untyped palette entry 1 comes out as material:pla, matching the project's PLA for that
    // slot, while PETG-CF gets its own material:petg_cf.
    const json request = {{"hardware_mode", "auto"}, {"source_materials", palette({"PLA", nullptr, "PETG", "PETG-CF"})}};
    const json derived = derive_target_binding_request(four_slot_project(), request, binding_target());
    EXPECT_EQ(derived, json::parse(R"({
        "hardware_mode": "target_binding", "machine_uid": "m:x1", "nozzle_uid": "n:0.4",
        "material_mode": "target_native_preset",
        "material_uids": ["material:pla", "material:pla", "material:petg", "material:petg_cf"],
        "filament_slot_mode": "compact", "default_filament_source_slot": 1, "enable_prime_tower": "1",
        "filament_colour": ["#C0", "#C1", "#C2", "#C3"], "filament_multi_colour": ["#C0", "#C1", "#C2", "#C3"],
        "source_materials": [{"colour": "#C0", "material_type": "PLA"}, {"colour": "#C1"},
                             {"colour": "#C2", "material_type": "PETG"}, {"colour": "#C3", "material_type": "PETG-CF"}]
    })"));
}

TEST(DeriveTargetBindingRequest, PreservingLayoutAddsTheProjectsOwnSlots) {
    // In preserve mode the two palette slots are followed by the project's slots 2 and 3, typed
    // PLA and PETG, giving four material uids. filament_colour keeps only the palette's two
    // colours.
    const json request = {{"filament_slot_mode", "preserve"}, {"source_materials", palette({"PLA", "PLA"})}};
    json project = four_slot_project();
    json derived = derive_target_binding_request(project, request, binding_target());
    EXPECT_EQ(derived.at("material_uids"), json({"material:pla", "material:pla", "material:pla", "material:petg"}));
    EXPECT_EQ(derived.at("filament_colour"), json({"#C0", "#C1"}));
    EXPECT_FALSE(derived.contains("default_filament_source_slot"));
    project.erase("filament_colour");
    derived = derive_target_binding_request(project, request, binding_target());
    // Without a project filament_colour, the two project slots are padded with #C8C8C8.
    EXPECT_EQ(derived.at("filament_colour"), json({"#C0", "#C1", "#C8C8C8", "#C8C8C8"}));
    // A slot without a material type of its own cannot be bound, and is never read past the array's end.
    project["filament_type"] = {"PLA", "PLA", "PLA"};
    EXPECT_TRUE(derive_target_binding_request(project, request, binding_target()).is_null());
}

TEST(DeriveTargetBindingRequest, KeepsTheSourceHardwareWhereBindingsFail) {
    const json target = binding_target();
    const json project = four_slot_project();
    const json four = palette({"PLA", "PLA", "PLA", "PLA"});
    json other_nozzle = project;
    other_nozzle["nozzle_diameter"] = {"0.8"};
    json unrewritable = project;
    unrewritable["filament_max_volumetric_speed"] = {"1", "2", "3", "4"};
    json rewritable = project;
    rewritable["filament_flow_ratio"] = {"1", "2", "3", "4"};
    // The empty-palette case uses a project without nozzle_temperature, the one slot array here
    // that a parameter set names.
    json rule_arrays_only = rewritable;
    rule_arrays_only.erase("nozzle_temperature");
    json merged_rule_only = project;
    merged_rule_only["filament_cost"] = {"1", "2", "3", "4"};
    // A two-entry palette is refused when a slot array such as filament_max_volumetric_speed is
    // named by no array rule, or only by a merged_only one. It passes when the palette covers all
    // four slots, or when the array is a rule key like filament_flow_ratio. Merging, preserving
    // source settings, an unbound nozzle or material, a preserve write policy or a non-array
    // palette also lead to refusal.
    const struct {
        const char* name;
        json project;
        json request;
        bool bound;
    } cases[] = {
        {"bound", project, {{"source_materials", four}}, true},
        {"merging", project, {{"source_materials", four}, {"merge_sources", json::array()}}, false},
        {"preserving settings", project, {{"source_materials", four}, {"preserve_source_material_settings", true}}, false},
        {"other nozzle", other_nozzle, {{"source_materials", four}}, false},
        {"unbound material", project, {{"source_materials", palette({"TPU", "PLA", "PLA", "PLA"})}}, false},
        {"not a native preset", project, {{"source_materials", palette({"ABS", "PLA", "PLA", "PLA"})}}, false},
        {"unrewritable slot array", unrewritable, {{"source_materials", palette({"PLA", "PLA"})}}, false},
        {"same slot count", unrewritable, {{"source_materials", four}}, true},
        {"rule slot array", rewritable, {{"source_materials", palette({"PLA", "PLA"})}}, true},
        {"merged-only rule slot array", merged_rule_only, {{"source_materials", palette({"PLA", "PLA"})}}, false},
        {"palette of no slots", rule_arrays_only, {{"source_materials", json::array()}}, true},
        {"palette not an array", project, {{"source_materials", "PLA"}}, false},
    };
    for (const auto& c : cases) {
        // A null result is the refusal, and any other value counts as bound.
        EXPECT_EQ(!derive_target_binding_request(c.project, c.request, target).is_null(), c.bound) << c.name;
    }
}

// Binding 2, PETG on 0.4, reaches set s2 and adds filament_start_gcode. Binding 4 has the preserve
// policy and yields false.
TEST(CollectNativeManagedKeys, NeedsAWritableParameterSet) {
    const json target = binding_target();
    KeySet keys;
    EXPECT_TRUE(collect_native_managed_keys(target.at("material_bindings").at(2), target, keys));
    EXPECT_EQ(keys, KeySet({"filament_start_gcode"}));
    EXPECT_FALSE(collect_native_managed_keys(target.at("material_bindings").at(4), target, keys));
    json empty_set = target;
    // Emptying only s2's target_parameters turns the answer false, even though
    // managed_parameter_keys still lists filament_start_gcode; removing all sets also yields
    // false.
    empty_set["target_parameter_sets"][1]["target_parameters"] = json::object();
    EXPECT_FALSE(collect_native_managed_keys(target.at("material_bindings").at(2), empty_set, keys));
    json no_sets = target;
    no_sets.erase("target_parameter_sets");
    EXPECT_FALSE(collect_native_managed_keys(target.at("material_bindings").at(2), no_sets, keys));
}

}  // namespace
}  // namespace zorvik
