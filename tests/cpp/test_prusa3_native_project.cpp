// The PrusaSlicer 3 native project readers that no Python function reaches until the
// composition and source-reading roads land: numbers, the flat view, prime volume and slots.
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/project_settings_error.hpp"
#include "prusa3/material_slots.hpp"
#include "prusa3/native_number.hpp"
#include "prusa3/prime_volume.hpp"
#include "prusa3/prusa3.hpp"
#include "prusa3/request_contract.hpp"

namespace zorvik {
namespace {

// The message of whatever `run` throws, or "" when it succeeds.
std::string failure(const std::function<void()>& run) {
    // Catches any std::exception. The empty string means success, so an expected "" asserts that
    // nothing was thrown.
    try {
        run();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

// The exported container has a percent first_layer_height and per-tool toolprint values, some of
// them empty or scalar. Its last bed_shape point needs rounding. It holds one material. Its "beds"
// is a string that normalization replaces.
const char* const exported_mk4s = R"({
  "configuration": {
    "print_settings": {"layer_height": 0.2, "first_layer_height": {"value": 50, "is_percent": true},
                       "wipe_tower": true, "wipe_tower_width": 60, "wipe_tower_brim_width": 2,
                       "wipe_tower_extra_spacing": {"value": 100, "is_percent": true}, "perimeter_speed": 100},
    "toolprint_settings": {"perimeter_speed": [170], "infill_speed": [], "wipe_tower_width": [45], "travel_speed": 5},
    "printer_settings": {"bed_shape": [[0, 0], [250, 0], [250, 210], [0.1234567, 1e-7]], "max_print_height": 220,
                         "min_layer_height": 0.07, "single_extruder_multi_material": false,
                         "multimaterial_purging": 140},
    "filament_settings": {"temperature": [215], "filament_type": ["PLA"], "filament_colour": ["#FF8000"],
                          "filament_purge_multiplier": [100], "filament_minimal_purge_on_wipe_tower": [15],
                          "filament_ramming_parameters": ["120 100 6.6 6.8 7.2| 0.05 6.6"],
                          "filament_multitool_ramming": [true], "filament_multitool_ramming_volume": [10]},
    "project_settings": {"extruder_colour": ["#ff8000"], "wiping_volumes_use_custom_matrix": false,
                         "wiping_volumes_matrix": [0]}
  },
  "preset": {
    "print": {"name": "0.20mm SPEED"},
    "materials": [{"name": "Prusament PLA", "id": "prusament-pla"}],
    "hw_config": {"technology": "fff", "config_id": 7, "config_name": "MK4S 0.4", "model": "MK4S", "tool_count": 1,
                  "tools": {"0": {"features": {"nozzle_diameter": 0.4}}}, "sheet": {"type": "satin", "name": "Satin"}}
  },
  "beds": "replaced"
})";

TEST(Prusa3Numbers, ReadsNativeNumbers) {
    EXPECT_EQ(read_finite_number(json("12.5")), 12.5);
    // Surrounding spaces in text are ignored.
    EXPECT_EQ(read_finite_number(json(" 3 ")), 3.0);
    // Objects unwrap through "value" and arrays through their first element, to any nesting depth.
    EXPECT_EQ(read_finite_number(json::parse(R"({"value": [[{"value": 4}]]})")), 4.0);
    EXPECT_EQ(read_finite_number(json(-7)), -7.0);
    const std::string refused = "PrusaSlicer 3: expected finite numeric value";
    // Refused inputs include non-numeric text, NaN, an overflowing 1e400, the empty text, a string
    // holding an array, a boolean and null.
    for (const json& value : {json("abc"), json("NaN"), json("1e400"), json(""), json("[1]"), json(true), json()}) {
        EXPECT_EQ(failure([&] { read_finite_number(value); }), refused) << value.dump();
    }
    EXPECT_EQ(failure([] { read_finite_number(json::array()); }), "PrusaSlicer 3: empty numeric array");
    // An object without "value" surfaces the JSON library's out_of_range message unchanged.
    EXPECT_EQ(failure([] { read_finite_number(json::parse(R"({"v": 1})")); }),
              "[json.exception.out_of_range.403] key 'value' not found");
}

TEST(Prusa3Numbers, WritesSixSignificantDigits) {
    // The expected texts follow the %g rules with six significant digits. For example, 1234567
    // becomes "1.23457e+06" and 0.00001 becomes "1e-05", while negative zero keeps its sign.
    const std::vector<std::pair<double, std::string>> cases = {
        {0.4, "0.4"},   {250, "250"},           {0.00001, "1e-05"}, {1234567, "1.23457e+06"},
        {-0.0, "-0"},   {0.1234567, "0.123457"}, {1e-7, "1e-07"},   {123456, "123456"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(format_number_text(value), text);
}

TEST(Prusa3Numbers, ReadsUnsignedCounts) {
    // A fractional value is truncated, so 2.9 reads as 2.
    EXPECT_EQ(read_unsigned_count(json(2.9)), 2U);
    // Both -1 and 1e300 saturate to the largest uint64.
    EXPECT_EQ(read_unsigned_count(json(-1)), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(read_unsigned_count(json(1e300)), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(failure([] { read_unsigned_count(json("2")); }),
              "[json.exception.type_error.302] type must be number, but is string");
}

TEST(Prusa3Normalize, WrapsAnExportedContainerWithOneDefaultBed) {
    const json project = normalize_prusa3_project(json::parse(exported_mk4s));
    // The project id is hw_config.config_id, which is 7 here.
    EXPECT_EQ(project.at("project"), json::parse(R"({"id": 7, "version": 1})"));
    EXPECT_EQ(project.at("objects"), json::array());
    EXPECT_EQ(project.at("config_containers").at(0).at("beds").dump(),
              R"([{"custom_gcode":null,"position_x":0.0,"position_y":0.0,"wipe_tower":null}])");
    // Normalizing an already normalized project changes nothing.
    EXPECT_EQ(normalize_prusa3_project(project), project);
}

TEST(Prusa3Flatten, BuildsTheFlatView) {
    json project = normalize_prusa3_project(json::parse(exported_mk4s));
    json flat = flatten_prusa3_project(project);
    // 50% of layer_height 0.2 gives 0.1, stored as a float. It is checked with a tolerance and
    // then erased so the rest can be compared exactly.
    EXPECT_NEAR(flat.at("initial_layer_print_height").get<double>(), 0.1, 1e-12);
    EXPECT_TRUE(flat.at("initial_layer_print_height").is_number_float());
    flat.erase("initial_layer_print_height");
    // One-entry toolprint arrays override print settings: perimeter_speed becomes 170 and
    // wipe_tower_width becomes 45. bed_shape points become "XxY" texts with six significant
    // digits. filament_colour comes from the lowercase extruder_colour. A 100% extra spacing gives
    // an infill gap of 1.0. prime_volume 25 matches 15 of minimal purge plus 10 of multitool
    // ramming.
    EXPECT_EQ(flat, json::parse(R"({
        "layer_height": 0.2, "first_layer_height": {"value": 50, "is_percent": true}, "wipe_tower": true,
        "wipe_tower_width": 45, "wipe_tower_brim_width": 2, "wipe_tower_extra_spacing": {"value": 100, "is_percent": true},
        "perimeter_speed": 170, "printer_model": "MK4S", "printer_settings_id": "MK4S 0.4",
        "filament_settings_id": ["Prusament PLA"], "filament_colour": ["#ff8000"], "filament_type": ["PLA"],
        "printable_area": ["0x0", "250x0", "250x210", "0.123457x1e-07"], "printable_height": 220,
        "nozzle_diameter": [0.4], "enable_prime_tower": "1", "prime_tower_width": 45, "prime_tower_brim_width": 2,
        "prime_tower_infill_gap": 1.0, "prime_volume": 25.0, "curr_bed_type": "satin",
        "min_layer_height": 0.07, "max_layer_height": null})"));

    json& container = project.at("config_containers").at(0);
    // A wipe tower object on the first bed adds x, y and rotation fields to the flat view.
    container.at("beds").at(0)["wipe_tower"] = json::parse(R"({"x": 10, "y": 20.5, "rotation_angle": 0})");
    // A first_layer_height without is_percent is read as an absolute height, even from the text
    // "0.3".
    container.at("configuration").at("print_settings")["first_layer_height"] = json::parse(R"({"value": "0.3"})");
    flat = flatten_prusa3_project(project);
    EXPECT_EQ(flat.at("initial_layer_print_height"), 0.3);
    EXPECT_EQ(flat.at("wipe_tower_x"), 10);
    EXPECT_EQ(flat.at("wipe_tower_y"), 20.5);
    EXPECT_EQ(flat.at("wipe_tower_rotation_angle"), 0);

    // wipe_tower must be a JSON boolean; the text "1" fails with the library's type error.
    container.at("configuration").at("print_settings")["wipe_tower"] = "1";
    EXPECT_EQ(failure([&] { flatten_prusa3_project(project); }),
              "[json.exception.type_error.302] type must be boolean, but is string");
    // A bare number is refused because first_layer_height is read as an object.
    container.at("configuration").at("print_settings")["first_layer_height"] = 0.2;
    EXPECT_EQ(failure([&] { flatten_prusa3_project(project); }),
              "[json.exception.type_error.306] cannot use value() with number");
    // A project without beds is outside the accepted form: the first bed is required.
    container.at("configuration").at("print_settings")["first_layer_height"] = json::parse(R"({"value": 0.2})");
    container.at("configuration").at("print_settings")["wipe_tower"] = false;
    // An empty beds array makes the first-bed lookup throw.
    container["beds"] = json::array();
    EXPECT_EQ(failure([&] { flatten_prusa3_project(project); }),
              "[json.exception.out_of_range.401] array index 0 is out of range");
}

TEST(Prusa3Flatten, RefusesToolCountsAbove256) {
    json project = normalize_prusa3_project(json::parse(exported_mk4s));
    // A count of -1 saturates to the uint64 maximum, as ReadsUnsignedCounts shows, so it exceeds
    // the 256 limit.
    project.at("config_containers").at(0).at("preset").at("hw_config")["tool_count"] = -1;
    EXPECT_EQ(failure([&] { flatten_prusa3_project(project); }),
              "PrusaSlicer 3: hw_config.tool_count must not exceed 256");
}

// Builds the three settings sections from JSON texts. The project section defaults to an empty
// object.
double prime_volume(const char* printer, const char* filament, const char* project = R"({})") {
    return compute_prusa3_prime_volume({{"printer_settings", json::parse(printer)},
                                        {"filament_settings", json::parse(filament)},
                                        {"project_settings", json::parse(project)}});
}

TEST(Prusa3PrimeVolume, PurgePlusRamming) {
    const char* single = R"({"single_extruder_multi_material": false})";
    const char* mmu = R"({"single_extruder_multi_material": true, "multimaterial_purging": 140})";
    // The minimal purge list [0, -5] yields 0, and a null multitool ramming adds nothing.
    EXPECT_EQ(prime_volume(single, R"({"filament_minimal_purge_on_wipe_tower": [0, -5],
                                      "filament_multitool_ramming": null})"), 0.0);
    // Only entries whose multitool flag is true count, and the text "12" is read as a number. The
    // result is 12, not 99.
    EXPECT_EQ(prime_volume(single, R"({"filament_minimal_purge_on_wipe_tower": null,
                                      "filament_multitool_ramming": [false, true, true],
                                      "filament_multitool_ramming_volume": [99, 10, "12"]})"), 12.0);
    // The ramming volume fits the sum of the flows after the first two numbers, times 0.25, times
    // the second number divided by 100. Here 6.6 + 6.8 + 7.2 = 20.6, and 20.6 × 0.25 = 5.15, added
    // to the 140 of purging.
    EXPECT_NEAR(prime_volume(mmu, R"({"filament_minimal_purge_on_wipe_tower": {"a": 15},
                                     "filament_ramming_parameters": ["120 100 6.6 6.8 7.2| 0.05 6.6", "1 1"]})",
                             R"({"wiping_volumes_use_custom_matrix": true, "wiping_volumes_matrix": [0, 140, 90]})"),
                140 + 5.15, 1e-9);
    // With an empty ramming list, the total stays at the 140 of multimaterial_purging for these
    // multipliers.
    EXPECT_EQ(prime_volume(mmu, R"({"filament_minimal_purge_on_wipe_tower": [], "filament_ramming_parameters": [],
                                   "filament_purge_multiplier": [{"value": 100, "is_percent": true}, 50]})",
                           R"({"wiping_volumes_use_custom_matrix": false})"),
              140.0);
}

TEST(Prusa3PrimeVolume, RammingNumbersAreReadAsAStreamReadsThem) {
    // Each number is the longest run a number may start with; the flows end at the first that is not one.
    const char* mmu = R"({"single_extruder_multi_material": true})";
    const char* custom = R"({"wiping_volumes_use_custom_matrix": true, "wiping_volumes_matrix": []})";
    for (const auto& [ramming, volume] : std::vector<std::pair<std::string, double>>{
             {"100 100 1e1.5 2", 3.125}, {"100 100 +4 3e 8", 1.0}, {"100 100\\t 4\\n8|9", 3.0},
             {"1e2 2E+2 4", 2.0}, {"100 100 1e999 4", 0.0}, {"100 100 007 -0", 1.75}, {"1 2e-400 4", 0.0}}) {
        const std::string filament =
            R"({"filament_minimal_purge_on_wipe_tower": [], "filament_ramming_parameters": [")" + ramming + "\"]}";
        // The JSON escapes \t and \n become real tab and newline characters, which separate
        // numbers like spaces do.
        EXPECT_EQ(prime_volume(mmu, filament.c_str(), custom), volume) << ramming;
    }
}

TEST(Prusa3PrimeVolume, RefusesBrokenRamming) {
    const char* mmu = R"({"single_extruder_multi_material": true})";
    const char* custom = R"({"wiping_volumes_use_custom_matrix": true, "wiping_volumes_matrix": []})";
    for (const auto& [ramming, message] : std::vector<std::pair<std::string, std::string>>{
             {"[\"120\"]", "PrusaSlicer 3: invalid native ramming parameters"},
             {"[\"| 1 2\"]", "PrusaSlicer 3: invalid native ramming parameters"},
             {"[\"1e 2 3\"]", "PrusaSlicer 3: invalid native ramming parameters"},
             {"[\".5 . 3\"]", "PrusaSlicer 3: invalid native ramming parameters"},
             {"[\"120 100 -1\"]", "PrusaSlicer 3: invalid native ramming flow"},
             {"[5]", "[json.exception.type_error.302] type must be string, but is number"}}) {
        const std::string filament =
            R"({"filament_minimal_purge_on_wipe_tower": [], "filament_ramming_parameters": )" + ramming + "}";
        EXPECT_EQ(failure([&] { prime_volume(mmu, filament.c_str(), custom); }), message) << ramming;
    }
    // In single-extruder mode, a scalar multitool ramming is refused by the JSON library's at().
    EXPECT_EQ(failure([] {
                  prime_volume(R"({"single_extruder_multi_material": false})",
                               R"({"filament_minimal_purge_on_wipe_tower": [], "filament_multitool_ramming": 1})");
              }),
              "[json.exception.type_error.304] cannot use at() with number");
}

TEST(Prusa3Slots, PhysicalSlotsOfToolsAndFeeders) {
    const json feeder = json::parse(
        R"({"tool_count": 1, "tools": {"0": {"feeder": {"slot_count": 5, "model": "MMU3"}, "features": {}}}})");
    // A tool with a feeder yields one "tool.slot" id per feeder slot.
    EXPECT_EQ(list_prusa3_physical_slots(feeder), (std::vector<std::string>{"0.0", "0.1", "0.2", "0.3", "0.4"}));
    json tools = json::parse(R"({"tool_count": 5, "tools": {}})");
    // The five tool entries are keyed "0" to "4" to match tool_count 5, and each becomes a plain
    // slot id.
    for (const char* id : {"0", "1", "2", "3", "4"}) tools.at("tools")[id] = json::object();
    EXPECT_EQ(list_prusa3_physical_slots(tools), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    json empty_feeder = feeder;
    empty_feeder.at("tools").at("0").at("feeder")["slot_count"] = 0;
    // A feeder with zero slots yields no slots at all.
    EXPECT_TRUE(list_prusa3_physical_slots(empty_feeder).empty());
    json huge_feeder = feeder;
    // 1e12 exceeds the 256 slot limit.
    huge_feeder.at("tools").at("0").at("feeder")["slot_count"] = 1e12;
    EXPECT_EQ(failure([&] { list_prusa3_physical_slots(huge_feeder); }),
              "PrusaSlicer 3: feeder.slot_count must not exceed 256");
    EXPECT_EQ(failure([] { list_prusa3_physical_slots(json::array()); }),
              "[json.exception.type_error.304] cannot use at() with array");
}

TEST(Prusa3Slots, MaterialSlotsOfAProject) {
    json project = normalize_prusa3_project(json::parse(exported_mk4s));
    // The single slot takes its name and id from the preset material and its colour from
    // extruder_colour.
    EXPECT_EQ(read_prusa3_material_slots(project).dump(),
              R"([{"material_id":"prusament-pla","preview_color":"#ff8000","slot_id":0,"slot_name":"Prusament PLA"}])");
    project.at("config_containers").at(0).at("configuration").at("project_settings")["extruder_colour"] =
        json::array();
    // An empty extruder_colour makes the colour lookup for slot 0 throw.
    EXPECT_EQ(failure([&] { read_prusa3_material_slots(project); }),
              "[json.exception.out_of_range.401] array index 0 is out of range");
}

// The options query looks the target up by the request's own pair, so only a composition can
// hand over a target whose contract differs.
TEST(Prusa3RequestContract, ComparesSlicerAndVersionAsJson) {
    const json target = json::parse(
        R"({"target_contract": {"slicer_id": "PrusaSlicer", "application_version": "3.0.0-alpha12"}})");
    const auto check = [&](const char* request) {
        return failure([&] { check_request_matches_target_contract(json::parse(request), target); });
    };
    // Extra request keys are ignored, and a match yields no exception.
    EXPECT_EQ(check(R"({"slicer_id": "PrusaSlicer", "application_version": "3.0.0-alpha12", "x": 1})"), "");
    const std::string differs = "PrusaSlicer 3: request slicer/version differs from target";
    // The slicer id comparison is case-sensitive.
    EXPECT_EQ(check(R"({"slicer_id": "prusaslicer", "application_version": "3.0.0-alpha12"})"), differs);
    // The version must match in full; a prefix of it is not enough.
    EXPECT_EQ(check(R"({"slicer_id": "PrusaSlicer", "application_version": "3.0.0"})"), differs);
    // A missing version surfaces the JSON library's missing-key error.
    EXPECT_EQ(check(R"({"slicer_id": "PrusaSlicer"})"),
              "[json.exception.out_of_range.403] key 'application_version' not found");
}

}  // namespace
}  // namespace zorvik
