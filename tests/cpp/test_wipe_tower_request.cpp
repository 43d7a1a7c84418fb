// The wipe-tower request of a composition, until the composition reaches it from Python.
#include <string>

#include <gtest/gtest.h>

#include "common/project_settings_error.hpp"
#include "project_settings/step_wipe_tower_request.hpp"

namespace zorvik {
namespace {

// The dialect names the project keys for the tower settings and turns off recording of process
// differences. It also supplies native placement defaults and describes the filament difference
// list.
json tower_target() {
    return json::parse(R"({
        "package_dialect": {
            "wipe_tower": {"enabled_key": "enable_prime_tower", "x_key": "wipe_tower_x", "y_key": "wipe_tower_y",
                           "width_key": "prime_tower_width", "rotation_key": "wipe_tower_rotation_angle",
                           "process_difference_key": "different_settings_to_system",
                           "record_process_differences": false},
            "wipe_tower_placement": {"native_defaults": {"prime_tower_brim_width": "3", "tower_flag": true}},
            "filament_snapshot": {"difference_list_key": "different_settings_to_system",
                                  "filament_slot_offset": 1, "trailing_entry_count": 1}
        }
    })");
}

// There are two filaments and two plates of tower coordinates, all held as text. The brim width of
// "5" differs from the native default of "3".
json two_plate_project() {
    return json::parse(R"({"filament_settings_id": ["A", "B"], "filament_type": ["PLA", "PLA"],
                           "prime_tower_brim_width": "5",
                           "wipe_tower_x": ["10", "20"], "wipe_tower_y": ["30", "40"]})");
}

// The project after the request, or the refusal's message under "error".
json outcome(json project, const json& request, const json& target = tower_target()) {
    // Only ProjectSettingsError becomes an error object, so a refusal and a patched project can be
    // compared through one EXPECT_EQ. Other exceptions still fail the test.
    try {
        apply_wipe_tower_request(project, request, target);
        return project;
    } catch (const ProjectSettingsError& error) {
        return {{"error", error.what()}};
    }
}

TEST(WipeTowerRequest, RecordsWhatItPatchesWhateverTheTargetSays) {
    // Patching the rotation key builds the difference list even though record_process_differences
    // is false, and the text "-0" is stored exactly as given.
    const json project = outcome(two_plate_project(), {{"wipe_tower_rotation_angle", "-0"}});
    EXPECT_EQ(project.at("wipe_tower_rotation_angle"), "-0");
    // The list holds four entries: the patched key in the first and blanks in the rest.
    EXPECT_EQ(project.at("different_settings_to_system"), json({"wipe_tower_rotation_angle", "", "", ""}));
    // The preserve_source road prepares no difference list, so the patch has nowhere to record its keys.
    EXPECT_EQ(outcome(two_plate_project(), {{"hardware_mode", "preserve_source"}, {"enable_prime_tower", "0"}}),
              json({{"error", "wipe tower request: wipe tower requires the existing process difference-list entry"}}));
}

TEST(WipeTowerRequest, PositionsKeepNegativeZeros) {
    // The parsed request holds "-0" as a signed integer zero, which is written as a negative zero.
    const json request = json::parse(R"({"wipe_tower_positions": [{"plate_index": 1, "x_mm": 5, "y_mm": -0}]})");
    // Plate index 1 replaces only the second entry of each coordinate array, and the numbers are
    // written back as text.
    json project = outcome(two_plate_project(), request);
    EXPECT_EQ(project.at("wipe_tower_x"), json({"10", "5"}));
    EXPECT_EQ(project.at("wipe_tower_y"), json({"30", "-0"}));

    // A plate index of -0 or 1.0 is refused, even though each value is a whole number of at least
    // zero.
    const std::string plate = "wipe tower request: wipe tower plate_index must be a nonnegative integer";
    for (const char* text : {R"({"wipe_tower_positions": [{"plate_index": -0, "x_mm": 1, "y_mm": 1}]})",
                             R"({"wipe_tower_positions": [{"plate_index": 1.0, "x_mm": 1, "y_mm": 1}]})"}) {
        EXPECT_EQ(outcome(two_plate_project(), json::parse(text)), json({{"error", plate}})) << text;
    }
}

// An empty request still applies the native defaults. The existing brim width stays "5" while the
// absent tower_flag is added, and with nothing patched no difference list appears.
TEST(WipeTowerRequest, DefaultsDialectAndPlateCounts) {
    json project = outcome(two_plate_project(), json::object());
    EXPECT_EQ(project.at("prime_tower_brim_width"), "5");
    EXPECT_EQ(project.at("tower_flag"), true);
    EXPECT_FALSE(project.contains("different_settings_to_system"));

    // The coordinate arrays are checked as a pair even when the request asks for no positions.
    json lone_x = two_plate_project();
    lone_x.erase("wipe_tower_y");
    EXPECT_EQ(outcome(lone_x, json::object()),
              json({{"error", "wipe tower x/y coordinate arrays must be provided together"}}));

    json target = tower_target();
    target["package_dialect"]["wipe_tower"]["rotation_key"] = "";
    EXPECT_EQ(outcome(two_plate_project(), json::object(), target),
              json({{"error", "wipe tower dialect.rotation_key must be non-empty text"}}));
    // The target still has the empty rotation_key, so this refusal shows that the placement
    // defaults are checked before the rotation key.
    target["package_dialect"]["wipe_tower_placement"]["native_defaults"]["z"] = nullptr;
    EXPECT_EQ(outcome(two_plate_project(), json::object(), target),
              json({{"error", "wipe tower placement native defaults must be scalar values"}}));

}

}  // namespace
}  // namespace zorvik
