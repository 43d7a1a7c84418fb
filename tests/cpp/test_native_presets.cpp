// Target-native material presets: binding resolution, parameters and slot entries.
#include <string>

#include <gtest/gtest.h>

#include "failure_message.hpp"
#include "project_settings/step_native_presets.hpp"

namespace zorvik {
namespace {

using test::failure_message;

// Canonical data naming the materials pla and petg, passed unchanged to every resolution here.
const json canonical = json::parse(R"({"materials": [{"material_uid": "pla"}, {"material_uid": "petg"}]})");

// Every field derives from the material name: "pla" gives profile key pla-profile, profile id
// "Native pla" and filament id GFpla. The nozzle defaults to n4, the nozzle every request uses.
json binding(const char* material, const char* nozzle = "n4") {
    const std::string m = material;
    return {{"material_uid", m}, {"machine_uid", "m1"}, {"nozzle_uid", nozzle},
            {"write_policy", "target_native_preset"}, {"material_profile_key", m + "-profile"},
            {"native_profile_id", "Native " + m}, {"native_filament_id", "GF" + m},
            {"native_material_type", m}, {"native_vendor", "Vendor"}};
}

json parameter(const char* cardinality, json values) { return {{"cardinality", cardinality}, {"values", values}}; }

// pla is bound on n4 and n6, petg on n4, and each profile links to its parameter set by key.
// pla-set manages "gone", which has no parameter, and gives filament_extruder_variant
// per_slot_group with two values; petg-set has no such key.
json make_target() {
    json target = {{"material_bindings", {binding("pla"), binding("petg"), binding("pla", "n6")}},
                   {"material_profiles", json::array()},
                   {"target_parameter_sets", json::array()}};
    for (const char* m : {"pla", "petg"}) {
        const std::string name = m;
        target["material_profiles"].push_back({{"material_profile_key", name + "-profile"}, {"material_uid", name},
                                               {"native_profile_id", "Native " + name},
                                               {"target_parameter_set_key", name + "-set"}});
    }
    target["target_parameter_sets"].push_back(
        {{"target_parameter_set_key", "pla-set"},
         {"managed_parameter_keys", {"nozzle_temperature", "filament_start_gcode", "filament_extruder_variant", "gone"}},
         {"target_parameters", {{"nozzle_temperature", parameter("per_slot", {"220"})},
                                {"filament_start_gcode", parameter("per_slot", {"; start"})},
                                {"filament_extruder_variant", parameter("per_slot_group", {"Standard", "High Flow"})}}}});
    target["target_parameter_sets"].push_back(
        {{"target_parameter_set_key", "petg-set"},
         {"managed_parameter_keys", {"nozzle_temperature", "filament_start_gcode"}},
         {"target_parameters", {{"nozzle_temperature", parameter("per_slot", {"250"})},
                                {"filament_start_gcode", parameter("per_slot", {""})}}}});
    return target;
}

// A string becomes the single material_uid for every slot; an array becomes material_uids, one
// entry per slot.
json request(json materials) {
    json r = {{"slicer_id", "S"}, {"application_version", "1"}, {"machine_uid", "m1"}, {"nozzle_uid", "n4"}};
    if (materials.is_string()) r["material_uid"] = materials; else r["material_uids"] = materials;
    return r;
}

TEST(NativeMaterialBindings, ResolvesOneRecordPerSlot) {
    const json target = make_target();
    // One uid with three slots is repeated for all three.
    const auto records = resolve_native_material_bindings(request("pla"), canonical, target, 3);
    ASSERT_EQ(records.size(), 3u);
    // The label joins slicer, application version, machine, nozzle, material and the zero-based
    // slot index.
    EXPECT_EQ(records[2].slot_label, "S 1 m1 n4 pla slot 2");
    // The record points into target rather than holding its own binding, so target must outlive
    // the records; the n6 binding for pla is not chosen.
    EXPECT_EQ(records[0].material_binding, &target.at("material_bindings").at(0));
    // All four managed keys of pla-set, "gone" included.
    EXPECT_EQ(records[0].managed_keys.size(), 4u);
    // Two uids for three slots are refused rather than repeated.
    EXPECT_EQ(failure_message([&] { resolve_native_material_bindings(request(json::array({"pla", "petg"})), canonical, target, 3); }),
              "request.material_uids must match the final logical slot count 3");
}

// Each row mutates a fresh target and expects the exact failure text; the untouched target shows a
// pla binding on another nozzle is no duplicate, while a second one on n4 is.
TEST(NativeMaterialBindings, RefusesInconsistentTargetData) {
    const struct {
        const char* label;
        void (*change)(json&);
        std::string message;
    } cases[] = {
        {"twice bound", [](json& t) { t["material_bindings"].push_back(binding("pla")); },
         "target data has multiple material_bindings bindings for material_uid='pla'"},
        {"other policy", [](json& t) { t["material_bindings"][0]["write_policy"] = "copy"; },
         "material write_policy is not target_native_preset"},
        {"no policy", [](json& t) { t["material_bindings"][0].erase("write_policy"); },
         "material is missing required field 'write_policy'"},
        {"profile of another material", [](json& t) { t["material_profiles"][0]["material_uid"] = "petg"; },
         "material profile identity disagrees with its binding"},
        {"profile with its own body", [](json& t) { t["material_profiles"][0]["target_parameters"] = json::object(); },
         "material profile duplicates a shared target parameter body"},
        {"repeated managed key", [](json& t) { t["target_parameter_sets"][0]["managed_parameter_keys"].push_back("gone"); },
         "material parameter set managed keys must be non-empty unique text"},
        {"no parameters", [](json& t) { t["target_parameter_sets"][0]["target_parameters"] = json::object(); },
         "material parameter set target_parameters must be a non-empty object"},
        {"unmanaged", [](json& t) { t["target_parameter_sets"][0]["target_parameters"]["x"] = parameter("per_slot", {"1"}); },
         "material parameter set key is not declared as managed: x"},
        {"per_slot pair", [](json& t) { t["target_parameter_sets"][0]["target_parameters"]["nozzle_temperature"] = parameter("per_slot", {"1", "2"}); },
         "target parameter cardinality has invalid values: nozzle_temperature"},
        {"empty group", [](json& t) { t["target_parameter_sets"][0]["target_parameters"]["filament_extruder_variant"] = parameter("per_slot_group", json::array()); },
         "target parameter cardinality has invalid values: filament_extruder_variant"},
        {"unknown cardinality", [](json& t) { t["target_parameter_sets"][0]["target_parameters"]["nozzle_temperature"] = parameter("each", {"1"}); },
         "target parameter cardinality has invalid values: nozzle_temperature"},
    };
    // per_slot needs exactly one value, per_slot_group at least one, and any other cardinality
    // fails with the same message naming the key.
    for (const auto& c : cases) {
        json target = make_target();
        c.change(target);
        EXPECT_EQ(failure_message([&] { resolve_native_material_bindings(request("pla"), canonical, target, 1); }),
                  c.message) << c.label;
    }
}

// Overrides of filament_end_gcode and of filament_start_GCODE_extra, which differs from a managed
// key only in case, are refused as non-portable.
TEST(NativeMaterialParameters, WritesParametersAndIdentities) {
    const json target = make_target();
    const json machine = {{"source_profile_name", "Printer 0.4"}};
    const auto records = resolve_native_material_bindings(request(json::array({"pla", "petg"})), canonical, target, 2);
    json project = {{"gone", {"x"}}, {"filament_end_gcode", {"x"}}};
    EXPECT_EQ(failure_message([&] { apply_native_material_parameters(project, records, machine); }),
              "native material source override is non-portable: filament_end_gcode");
    project = {{"gone", {"x"}}, {"filament_start_GCODE_extra", "x"}};
    EXPECT_EQ(failure_message([&] { apply_native_material_parameters(project, records, machine); }),
              "native material source override is non-portable: filament_start_GCODE_extra");
    // filament_extruder_variant has a parameter for the pla slot but not for petg, so slot 1
    // fails: a key written for one slot must be evidenced for each slot.
    project = {{"gone", {"x"}}, {"filament_start_gcode", {"mine"}}};
    EXPECT_EQ(failure_message([&] { apply_native_material_parameters(project, records, machine); }),
              "native material S 1 m1 n4 petg slot 1 has no evidenced target parameter 'filament_extruder_variant'");
    // With two pla slots, "gone", managed but without a parameter, is removed; per_slot values
    // appear once per slot, and per_slot_group values repeat per slot, two slots of two values
    // giving four entries.
    const auto same = resolve_native_material_bindings(request(json::array({"pla", "pla"})), canonical, target, 2);
    apply_native_material_parameters(project, same, machine);
    EXPECT_FALSE(project.contains("gone"));
    EXPECT_EQ(project.at("nozzle_temperature"), json::parse(R"(["220", "220"])"));
    EXPECT_EQ(project.at("filament_extruder_variant"), json::parse(R"(["Standard", "High Flow", "Standard", "High Flow"])"));
    // filament_self_index numbers each group entry with its one-based slot: 1, 1 for slot 0 and 2,
    // 2 for slot 1.
    EXPECT_EQ(project.at("filament_self_index"), json::parse(R"(["1", "1", "2", "2"])"));
    // Each slot gets its binding's native_profile_id, and the machine's source_profile_name as its
    // compatible printer.
    EXPECT_EQ(project.at("filament_settings_id"), json::parse(R"(["Native pla", "Native pla"])"));
    EXPECT_EQ(project.at("filament_compatible_printers"), json::parse(R"(["Printer 0.4", "Printer 0.4"])"));
}

// The difference list holds filament_slot_offset leading entries, one entry per slot and
// trailing_entry_count trailing entries, here 1 + 1 + 1 = 3; each slot entry is a
// semicolon-separated list of keys.
TEST(ClassifySnapshotEntries, KeepsOnlyPortableSourceOverrides) {
    const json target = make_target();
    const auto records = resolve_native_material_bindings(request("pla"), canonical, target, 1);
    const json dialect = {{"filament_snapshot", {{"difference_list_key", "diff"}, {"filament_slot_offset", 1u},
                                                 {"trailing_entry_count", 1u}}}};
    const json colour_request = {{"filament_colour", {"#1"}}};
    json project = {{"diff", {"p", "filament_type;nozzle_temperature;filament_colour;fan;fan", "m"}}, {"fan", {"1"}}};
    classify_snapshot_difference_entries(project, dialect, 1, records, colour_request);
    // filament_type and the managed nozzle_temperature leave the slot entry; filament_colour, set
    // by the colour request, stays, and fan, which the project holds, stays once; the leading p
    // and trailing m are untouched.
    EXPECT_EQ(project.at("diff"), json::parse(R"(["p", "filament_colour;fan", "m"])"));
    const struct {
        const char* entry;
        std::string message;
    } refusals[] = {
        {"my_plugin_config", "native material snapshot contains non-portable source override 'my_plugin_config'"},
        {"missing", "native material snapshot contains unclassified source override 'missing'"},
        {"filament_multi_colour", "native material snapshot contains unclassified source override 'filament_multi_colour'"},
    };
    // my_plugin_config is refused as non-portable, while missing, which the project does not hold,
    // and filament_multi_colour are refused as unclassified.
    for (const auto& r : refusals) {
        json refused = {{"diff", {"p", r.entry, "m"}}};
        EXPECT_EQ(failure_message([&] { classify_snapshot_difference_entries(refused, dialect, 1, records, colour_request); }),
                  r.message);
    }
    // With no difference list one is created of three empty strings, matching 1 + 1 + 1.
    json absent = json::object();
    classify_snapshot_difference_entries(absent, dialect, 1, records, colour_request);
    EXPECT_EQ(absent.at("diff"), json::parse(R"(["", "", ""])"));
    // Two entries cannot fill the three-entry layout, so the list is refused.
    json wrong = {{"diff", {"p", "m"}}};
    EXPECT_EQ(failure_message([&] { classify_snapshot_difference_entries(wrong, dialect, 1, records, colour_request); }),
              "filament snapshot difference-list entry count does not match the slot layout");
}

}  // namespace
}  // namespace zorvik
