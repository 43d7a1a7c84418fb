// Slicer-specific per-slot fields and the choice of the slot layout.
#include <string>

#include <gtest/gtest.h>

#include "failure_message.hpp"
#include "source_materials/slot_fields.hpp"
#include "source_materials/source_composition.hpp"

namespace zorvik {
namespace {

using test::failure_message;

// With two slots taken from the source's filament_type, a four-entry array keeps the first of each
// pair (a, c). Arrays of two or three entries are left as they are. flush_volumes_vector goes in
// groups of four and keeps the first two of each group. nozzle_temperature is not handled here.
TEST(FillPerExtruderArrays, KeepsTheFirstEntryOfEachSlotGroup) {
    json project = json::parse(R"({
        "filament_flow_ratio": ["a", "b", "c", "d"],
        "filament_max_volumetric_speed": ["a", "b"],
        "filament_z_hop": ["a", "b", "c"],
        "volumetric_speed_coefficients": ["1", "2", "3", "4"],
        "flush_volumes_vector": ["l0", "u0", "x", "x", "l1", "u1", "x", "x"],
        "nozzle_temperature": ["a", "b", "c", "d"]
    })");
    const json source = json::parse(R"({"filament_type": ["PLA", "PETG"]})");
    fill_per_extruder_arrays(project, source, 2);
    EXPECT_EQ(project.at("filament_flow_ratio"), json({"a", "c"}));
    EXPECT_EQ(project.at("filament_max_volumetric_speed"), json({"a", "b"}));
    EXPECT_EQ(project.at("filament_z_hop"), json({"a", "b", "c"}));
    EXPECT_EQ(project.at("volumetric_speed_coefficients"), json({"1", "3"}));
    EXPECT_EQ(project.at("flush_volumes_vector"), json({"l0", "u0", "l1", "u1"}));
    EXPECT_EQ(project.at("nozzle_temperature"), json({"a", "b", "c", "d"}));

    // When the source has one filament type, the four-entry array is left as it is.
    json small_source_project = json::parse(R"({"filament_flow_ratio": ["a", "b", "c", "d"]})");
    fill_per_extruder_arrays(small_source_project, json::parse(R"({"filament_type": ["PLA"]})"), 2);
    EXPECT_EQ(small_source_project.at("filament_flow_ratio"), json({"a", "b", "c", "d"}));
}

// For two slots the per-slot arrays get two entries, filament_self_index counts from 1, and the
// numeric default_bed_type is rewritten as the text "3".
TEST(FillFlashstudioNativeFields, WritesTheNativeSlotFields) {
    json project = json::parse(R"({"printer_extruder_variant": ["Bowden Standard"], "default_bed_type": 3})");
    fill_flashstudio_native_fields(project, 2);
    EXPECT_EQ(project, json::parse(R"({
        "default_bed_type": "3",
        "filament_colour_type": ["1", "1"],
        "filament_extruder_variant": ["Bowden Standard", "Bowden Standard"],
        "filament_map": ["1", "1"],
        "filament_map_mode": "Auto For Flush",
        "filament_printable": ["3", "3"],
        "filament_self_index": ["1", "2"],
        "nozzle_volume_type": ["Standard", "Standard"],
        "printer_agent": "",
        "printer_extruder_variant": ["Bowden Standard"]
    })"));
    // When printer_extruder_variant is a string rather than an array, the slot variant falls back
    // to "Direct Drive Standard".
    json plain = json::parse(R"({"printer_extruder_variant": "Bowden Standard"})");
    fill_flashstudio_native_fields(plain, 2);
    EXPECT_EQ(plain.at("filament_extruder_variant"), json({"Direct Drive Standard", "Direct Drive Standard"}));
    // first_array_value_or returns the first array element, or the default when the array is
    // empty.
    EXPECT_EQ(first_array_value_or(json::parse(R"({"k": [7, 8]})"), "k", "d"), 7);
    EXPECT_EQ(first_array_value_or(json::parse(R"({"k": []})"), "k", "d"), "d");
}

// With four source slots: an empty request compacts. An explicit mode wins over
// preserve_source_material_settings and over the target. That setting on its own preserves. A
// registry source profile preserves at n 2 but compacts at n 4, and a target whose source palette
// compacts registry sources compacts it.
TEST(ResolveCompactSlotMode, FollowsTheRequestTheSourceProfileAndTheTarget) {
    const json four = json::parse(R"({"filament_type": ["PLA", "PLA", "PLA", "PLA"]})");
    const json registry = {{"source_profile", {{"registry", true}}}};
    const json plain = json::parse(R"({"package_dialect": {}})");
    const json compacting = json::parse(R"({"package_dialect": {"source_palette": {"registry_source_compacts": true}}})");
    const struct {
        json request;
        const json& target;
        std::uint64_t n;
        bool compact;
    } cases[] = {
        {json::object(), plain, 2, true},
        {{{"filament_slot_mode", "preserve"}}, plain, 2, false},
        {{{"filament_slot_mode", "compact"}, {"preserve_source_material_settings", true}}, plain, 2, true},
        {{{"preserve_source_material_settings", true}}, plain, 2, false},
        {registry, plain, 2, false},
        {registry, plain, 4, true},
        {registry, compacting, 2, true},
        {{{"filament_slot_mode", "preserve"}}, compacting, 2, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolve_compact_slot_mode(four, c.request, c.target, c.n), c.compact) << c.request.dump();
    }
    // Any mode other than those shown, such as "grow", is refused.
    EXPECT_EQ(failure_message([&] { resolve_compact_slot_mode(four, {{"filament_slot_mode", "grow"}}, plain, 2); }),
              "invalid source filament_slot_mode");
}

}  // namespace
}  // namespace zorvik
