// The wipe-tower request of a composition, until the composition reaches it from Python.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/project_settings_error.hpp"
#include "project_settings/wipe_tower_request.hpp"

namespace zorvik {
namespace {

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

json two_plate_project() {
    return json::parse(R"({"filament_settings_id": ["A", "B"], "filament_type": ["PLA", "PLA"],
                           "prime_tower_brim_width": "5",
                           "wipe_tower_x": ["10", "20"], "wipe_tower_y": ["30", "40"]})");
}

// The project after the request, or the refusal's message under "error".
json outcome(json project, const json& request, const json& target = tower_target()) {
    try {
        apply_wipe_tower_request(project, request, target);
        return project;
    } catch (const ProjectSettingsError& error) {
        return {{"error", error.what()}};
    }
}

TEST(WipeTowerRequest, PrimeTowerPatch) {
    const std::vector<std::pair<json, json>> cases = {
        {{{"enable_prime_tower", "1"}}, {{"enable_prime_tower", "1"}}},
        {{{"enable_prime_tower", "true"}}, {{"error", "request.enable_prime_tower must be exactly 0 or 1"}}},
        {{{"enable_prime_tower", true}}, {{"error", "request.enable_prime_tower must be text"}}},
        {{{"prime_tower_width", "35"}}, {{"prime_tower_width", "35"}}},
        {{{"prime_tower_width", "3.5e1"}}, {{"prime_tower_width", "35"}}},
        {{{"prime_tower_width", "-0"}}, {{"error", "request.prime_tower_width must be finite and positive"}}},
        {{{"prime_tower_width", "x"}}, {{"error", "request.prime_tower_width must be a finite numeric string"}}},
        {{{"wipe_tower_rotation_angle", "-0"}}, {{"wipe_tower_rotation_angle", "-0"}}},
        {{{"wipe_tower_rotation_angle", "90.50"}}, {{"wipe_tower_rotation_angle", "90.5"}}},
        {{{"wipe_tower_rotation_angle", nullptr}}, {{"error", "request.wipe_tower_rotation_angle must be text"}}},
    };
    for (const auto& [request, expected] : cases) {
        const json project = outcome(two_plate_project(), request);
        for (const auto& [key, value] : expected.items()) EXPECT_EQ(project.at(key), value) << request.dump();
        if (!expected.contains("error")) {
            // Recorded although the target's own dialect turns recording off.
            EXPECT_EQ(project.at("different_settings_to_system"),
                      json({expected.begin().key(), "", "", ""}));
        }
    }
}

TEST(WipeTowerRequest, PlateCoordinates) {
    json project = outcome(two_plate_project(), {{"wipe_tower_x", {"10", "25"}}, {"wipe_tower_y", {"30", "45"}}});
    EXPECT_EQ(project.at("wipe_tower_x"), json({"10", "25"}));
    EXPECT_EQ(project.at("wipe_tower_y"), json({"30", "45"}));
    project = outcome(two_plate_project(), {{"wipe_tower_x", {"10.0", "20"}}, {"wipe_tower_y", {"30", "40"}}});
    EXPECT_EQ(project.at("wipe_tower_x"), json({"10", "20"}));
    EXPECT_EQ(project.at("different_settings_to_system").at(0), "wipe_tower_x;wipe_tower_y");

    json bare = two_plate_project();
    bare.erase("wipe_tower_x");
    bare.erase("wipe_tower_y");
    project = outcome(bare, {{"wipe_tower_x", {"-0"}}, {"wipe_tower_y", {"7"}}});
    EXPECT_EQ(project.at("wipe_tower_x"), json({"-0"}));
    EXPECT_EQ(project.at("wipe_tower_y"), json({"7"}));

    const std::string count = "request wipe tower coordinate count must match existing plates";
    const std::vector<std::pair<json, std::string>> refusals = {
        {{{"wipe_tower_x", {"1", "2", "3"}}, {"wipe_tower_y", {"1", "2", "3"}}}, count},
        {{{"wipe_tower_x", {"1"}}, {"wipe_tower_y", {"1"}}}, count},
        {{{"wipe_tower_x", {"1", "2"}}}, "request wipe_tower_x and wipe_tower_y must be provided together"},
        {{{"wipe_tower_x", {"", "2"}}, {"wipe_tower_y", {"1", "2"}}},
         "request.wipe_tower_x must be a finite numeric string"},
        {{{"wipe_tower_x", {"1", 2}}, {"wipe_tower_y", {"1", "2"}}}, "request.wipe_tower_x must contain text values"},
        {{{"wipe_tower_x", {"1"}}, {"wipe_tower_y", {"1", "2"}}}, "request wipe tower x/y coordinate counts differ"},
        {{{"wipe_tower_y", {"1", "2"}}, {"wipe_tower_positions", json::array()}},
         "request cannot combine wipe_tower_positions with wipe_tower_x/y"},
    };
    for (const auto& [request, message] : refusals) {
        EXPECT_EQ(outcome(two_plate_project(), request), json({{"error", message}})) << request.dump();
    }
    EXPECT_EQ(outcome(bare, {{"wipe_tower_x", {"1", "2"}}, {"wipe_tower_y", {"1", "2"}}}), json({{"error", count}}));
}

TEST(WipeTowerRequest, PositionsKeepNegativeZeros) {
    // The entry converts "-0" before the request is serialised again; the sign must survive the round trip.
    json request = json::parse(R"({"wipe_tower_positions": [{"plate_index": 1, "x_mm": 5, "y_mm": -0}]})");
    keep_request_negative_zeros(request);
    request = json::parse(request.dump());
    json project = outcome(two_plate_project(), request);
    EXPECT_EQ(project.at("wipe_tower_x"), json({"10", "5"}));
    EXPECT_EQ(project.at("wipe_tower_y"), json({"30", "-0"}));

    const std::string plate = "wipe tower request: wipe tower plate_index must be a nonnegative integer";
    for (const char* text : {R"({"wipe_tower_positions": [{"plate_index": -0, "x_mm": 1, "y_mm": 1}]})",
                             R"({"wipe_tower_positions": [{"plate_index": 1.0, "x_mm": 1, "y_mm": 1}]})"}) {
        json parsed = json::parse(text);
        EXPECT_EQ(outcome(two_plate_project(), parsed), json({{"error", plate}})) << text;
        keep_request_negative_zeros(parsed);
        EXPECT_EQ(outcome(two_plate_project(), json::parse(parsed.dump())), json({{"error", plate}})) << text;
    }
    EXPECT_EQ(outcome(two_plate_project(), {{"wipe_tower_positions", {5}}}),
              json({{"error", "wipe tower request: wipe tower position must be an object"}}));
    EXPECT_EQ(outcome(two_plate_project(), {{"wipe_tower_positions", nullptr}}),
              json({{"error", "request.wipe_tower_positions must be an array"}}));
}

TEST(WipeTowerRequest, DefaultsDialectAndPlateCounts) {
    json project = outcome(two_plate_project(), json::object());
    EXPECT_EQ(project.at("prime_tower_brim_width"), "5");
    EXPECT_EQ(project.at("tower_flag"), true);
    EXPECT_FALSE(project.contains("different_settings_to_system"));

    json lone_x = two_plate_project();
    lone_x.erase("wipe_tower_y");
    EXPECT_EQ(outcome(lone_x, json::object()),
              json({{"error", "wipe tower x/y coordinate arrays must be provided together"}}));

    json target = tower_target();
    target["package_dialect"]["wipe_tower"]["rotation_key"] = "";
    EXPECT_EQ(outcome(two_plate_project(), json::object(), target),
              json({{"error", "wipe tower dialect.rotation_key must be non-empty text"}}));
    target["package_dialect"]["wipe_tower_placement"]["native_defaults"]["z"] = nullptr;
    EXPECT_EQ(outcome(two_plate_project(), json::object(), target),
              json({{"error", "wipe tower placement native defaults must be scalar values"}}));

    // The preserve_source road prepares no difference list, so the patch has nowhere to record its keys.
    EXPECT_EQ(outcome(two_plate_project(), {{"hardware_mode", "preserve_source"}, {"enable_prime_tower", "0"}}),
              json({{"error", "wipe tower request: wipe tower requires the existing process difference-list entry"}}));
}

}  // namespace
}  // namespace zorvik
