// The build plate binding of a project or request, and the canonical machine check.
#include <string>

#include <gtest/gtest.h>

#include "common/project_settings_error.hpp"
#include "targets/targets.hpp"

namespace zorvik {
namespace {

// Four bindings, two sharing uid "hot" but differing in plate_value, so a lookup by uid can show
// which of the two wins; the "pei" entry carries project_value "Textured PEI Plate", which the
// no-bed case expects to be chosen.
const json target = json::parse(R"({"build_plate_bindings": [
    {"build_plate_uid": "cool", "project_value": "Cool Plate", "plate_value": "cool_plate", "sidecar_value": "cool_plate"},
    {"build_plate_uid": "pei", "project_value": "Textured PEI Plate", "plate_value": "pte", "sidecar_value": "pei_side",
     "name": "PEI"},
    {"build_plate_uid": "hot", "project_value": "High Temp Plate", "plate_value": "hot_plate", "sidecar_value": "hot_plate"},
    {"build_plate_uid": "hot", "project_value": "High Temp Plate", "plate_value": "hot_again", "sidecar_value": "hot_plate"}]})");

// The binding expected when no entry matches the project's bed: an empty uid, plate and project
// value both the bed name, and the given sidecar value.
json synthesised(const char* plate, const char* sidecar) {
    return {{"build_plate_uid", ""}, {"plate_value", plate}, {"project_value", plate}, {"sidecar_value", sidecar}};
}

// The cases trace the order of choice: a requested uid first, then the project's curr_bed_type,
// then the textured plate, and a synthesised binding when none of these matches.
TEST(BuildPlateBinding, FollowsTheRequestThenTheProjectBed) {
    // Has no "Textured PEI Plate" entry, so the textured fallback has nothing to copy and the
    // synthesised sidecar value becomes "textured_plate" instead of "pei_side".
    const json no_textured = json::parse(R"({"build_plate_bindings": [
        {"build_plate_uid": "cool", "project_value": "Cool Plate", "sidecar_value": "cool_plate"}]})");
    // The "blank" entry has no project_value at all; with no bed in the project it is the expected
    // result, ahead of the synthesised textured default.
    const json with_empty = json::parse(R"({"build_plate_bindings": [
        {"build_plate_uid": "cool", "project_value": "Cool Plate"}, {"build_plate_uid": "blank"}]})");
    // The target is held by reference because the fixtures above outlive the loop, while the
    // expected binding is copied into each case.
    const struct {
        const char* label;
        const char* project;
        const char* request;
        const json& target;
        json binding;
    } cases[] = {
        {"requested uid, last entry wins", R"({"curr_bed_type": "Cool Plate"})", R"({"build_plate_uid": "hot"})",
         target, target.at("build_plate_bindings").at(3)},
        {"project bed", R"({"curr_bed_type": "High Temp Plate"})", "{}", target, target.at("build_plate_bindings").at(2)},
        {"no bed: the textured plate", "{}", "{}", target, target.at("build_plate_bindings").at(1)},
        {"unknown bed", R"({"curr_bed_type": "Glass"})", "{}", target, synthesised("Glass", "pei_side")},
        {"unknown bed, no textured plate", R"({"curr_bed_type": "Glass"})", "{}", no_textured,
         synthesised("Glass", "textured_plate")},
        {"no bed, no textured plate", "{}", "{}", no_textured, synthesised("Textured PEI Plate", "textured_plate")},
        {"no bed meets an empty project value", "{}", "{}", with_empty, json::parse(R"({"build_plate_uid": "blank"})")},
    };
    // Project and request texts are parsed fresh for each case, and the label names the case that
    // fails.
    for (const auto& c : cases) {
        EXPECT_EQ(resolve_build_plate_binding(json::parse(c.project), json::parse(c.request), c.target), c.binding)
            << c.label;
    }
}

// An unknown or empty requested uid is refused as a ProjectSettingsError. A non-text
// curr_bed_type, a non-object project or a target without build_plate_bindings instead escape as
// the library's own exceptions.
TEST(BuildPlateBinding, RefusesUnknownAndMalformedInput) {
    EXPECT_THROW(resolve_build_plate_binding(json::object(), json::parse(R"({"build_plate_uid": "glass"})"), target),
                 ProjectSettingsError);
    // An empty uid is refused rather than treated as absent, so it does not fall back to the
    // project bed.
    EXPECT_THROW(resolve_build_plate_binding(json::object(), json::parse(R"({"build_plate_uid": ""})"), target),
                 ProjectSettingsError);
    EXPECT_THROW(resolve_build_plate_binding(json::parse(R"({"curr_bed_type": 1})"), json::object(), target),
                 json::type_error);
    EXPECT_THROW(resolve_build_plate_binding(json::array(), json::object(), target), json::type_error);
    EXPECT_THROW(resolve_build_plate_binding(json::object(), json::object(), json::object()), json::out_of_range);
}

// Fixes slicer "S", version "1.0" and machine "m1", so the messages below end in "S 1.0 m1
// <nozzle>". Only ProjectSettingsError is caught, so any other exception reaches the test, which
// the type_error check relies on.
std::string canonical_error(const json& canonical, const json& machine_target, const char* nozzle, const char* preset) {
    try {
        check_canonical_machine_binding(canonical, machine_target, "S", "1.0", "m1", nozzle, preset);
    } catch (const ProjectSettingsError& error) {
        return error.what();
    }
    return "";
}

TEST(CanonicalMachineBinding, NeedsTheCanonicalPairAndTheTargetPreset) {
    // Holds a non-object entry, an m0 entry, a first m1 that lists n04 beside a non-text 6, and a
    // second m1 that lists n06.
    const json canonical = json::parse(R"({"machines": [5, {"machine_uid": "m0"}, {"machine_uid": "m1",
        "supported_nozzle_uids": ["n04", 6]}, {"machine_uid": "m1", "supported_nozzle_uids": ["n06"]}]})");
    // Holds a non-object entry, an m1/n06 binding whose profile name is a number, and the m1/n04
    // binding named "M 0.4".
    const json bindings = json::parse(R"({"machine_bindings": [5,
        {"machine_uid": "m1", "nozzle_uid": "n06", "source_profile_name": 5},
        {"machine_uid": "m1", "nozzle_uid": "n04", "source_profile_name": "M 0.4"}]})");
    // Passes: the first m1 lists n04 and a binding names "M 0.4". The stray 5 entries and the
    // numeric nozzle 6 are passed over without an error.
    EXPECT_EQ(canonical_error(canonical, bindings, "n04", "M 0.4"), "");
    // Members are read as text: another type is no identity in the canonical list, the
    // library's type error in the target's.
    const json broken_canonical = json::parse(R"({"machines": [{"machine_uid": 7}, {"machine_uid": "m1",
        "supported_nozzle_uids": ["n04"]}]})");
    // A non-text machine_uid ahead of a matching m1 entry still ends in the identity refusal.
    EXPECT_EQ(canonical_error(broken_canonical, bindings, "n04", "M 0.4"),
              "no Zorvik canonical machine/nozzle identity for S 1.0 m1 n04");
    const json broken_bindings = json::parse(R"({"machine_bindings": [
        {"machine_uid": "m1", "nozzle_uid": "n04", "source_profile_name": 5},
        {"machine_uid": "m1", "nozzle_uid": "n04", "source_profile_name": "M 0.4"}]})");
    // The first m1/n04 binding's numeric profile name raises json::type_error, even though the
    // second binding would match.
    EXPECT_THROW(canonical_error(canonical, broken_bindings, "n04", "M 0.4"), json::type_error);
    // Only the first canonical entry of the machine counts.
    EXPECT_EQ(canonical_error(canonical, bindings, "n06", "M 0.4"),
              "no Zorvik canonical machine/nozzle identity for S 1.0 m1 n06");
    // A canonical document with no machines member is refused by message, not by exception.
    EXPECT_EQ(canonical_error(json::object(), bindings, "n04", "M 0.4"),
              "no Zorvik canonical machine/nozzle identity for S 1.0 m1 n04");
    // supported_nozzle_uids given as a string rather than an array counts as no identity.
    EXPECT_EQ(canonical_error(json::parse(R"({"machines": [{"machine_uid": "m1", "supported_nozzle_uids": "n04"}]})"),
                              bindings, "n04", "M 0.4"),
              "no Zorvik canonical machine/nozzle identity for S 1.0 m1 n04");
    // The identity holds here, so the refusal moves to the target binding and quotes the native
    // profile asked for.
    EXPECT_EQ(canonical_error(canonical, bindings, "n04", "M 0.6"),
              "no Zorvik target machine binding for S 1.0 m1 n04 (native profile 'M 0.6')");
    // A target that is not an object gives the same binding refusal rather than a library
    // exception.
    EXPECT_EQ(canonical_error(canonical, json::array(), "n04", "M 0.4"),
              "no Zorvik target machine binding for S 1.0 m1 n04 (native profile 'M 0.4')");
}

}  // namespace
}  // namespace zorvik
