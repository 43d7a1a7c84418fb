// Per-slot preset choice, issues and build plate compatibility of a material resolution.
#include <string>

#include <gtest/gtest.h>

#include "common/project_settings_error.hpp"
#include "targets/targets.hpp"

namespace zorvik {
namespace {

// Builds a preset option whose available and machine_compatible flags both follow usable; the
// vendor is always "V".
json option(const std::string& name, const std::string& type, const json& plates, bool usable = true) {
    return {{"available", usable},
            {"machine_compatible", usable},
            {"material_type", type},
            {"name", name},
            {"supported_build_plate_uids", plates},
            {"vendor", "V"}};
}

// Default inputs for resolve_native_materials: machine m, nozzle n, the hot plate selected out of
// two known plates; each test edits fields and then calls run.
struct Resolution {
    json request = {{"slicer_id", "S"}, {"machine_uid", "m"}, {"nozzle_uid", "n"}};
    json source = json::object();
    json target = json::object();
    // project_value is the plate name that issue messages quote.
    json binding = {{"build_plate_uid", "hot"}, {"project_value", "High Temp Plate"}};
    json plates = json::parse(R"([{"build_plate_uid": "hot", "name": "High Temp Plate"},
                                  {"build_plate_uid": "cool", "name": "Cool Plate"}])");
    // No options by default, so each test supplies the presets it needs.
    json options = json::array();

    json run(const json& materials) const {
        return resolve_native_materials(request, source, target, materials, binding, options, plates);
    }
};

// Maps each reported plate uid to its compatible flag so a test can compare all plates as one
// object.
json compatible_plates(const json& result) {
    json flags = json::object();
    for (const json& plate : result.at("build_plates")) flags[plate.at("build_plate_uid").get<std::string>()] = plate.at("compatible");
    return flags;
}

// The slot type " pla " is normalised to PLA before the rule chain, so rule 4a picks Brand PLA
// Basic @P1. The unusable Matte preset is left out of profiles, and listed profiles drop
// machine_compatible. Cool stays compatible although the choice serves only hot, since Generic PLA
// @P1, the other fitting preset, supports it.
TEST(MaterialResolution, SelectsByTheRuleChainAndReportsEveryPlate) {
    Resolution r;
    r.options = {option("Generic PLA @P1", "PLA", {"hot", "cool"}), option("Brand PLA Basic @P1", "PLA", {"hot"}),
                 option("Brand PLA Matte @P1", "PLA MATTE", {"hot", "cool"}, false)};
    const json expected = json::parse(R"({
        "build_plate_uid": "hot",
        "build_plates": [{"build_plate_uid": "hot", "compatible": true, "name": "High Temp Plate"},
                         {"build_plate_uid": "cool", "compatible": true, "name": "Cool Plate"}],
        "issues": [], "machine_uid": "m",
        "materials": [{"material_type": "PLA", "name": "Jade White", "selected_profile_name": "Brand PLA Basic @P1",
                       "profiles": [
            {"available": true, "material_type": "PLA", "name": "Generic PLA @P1",
             "supported_build_plate_uids": ["hot", "cool"], "vendor": "V"},
            {"available": true, "material_type": "PLA", "name": "Brand PLA Basic @P1",
             "supported_build_plate_uids": ["hot"], "vendor": "V"}]}],
        "nozzle_uid": "n", "ready": true, "schema_version": 1, "slicer_id": "S"})");
    EXPECT_EQ(r.run(json::parse(R"([{"name": "Jade White", "material_type": " pla "}])")), expected);
}

TEST(MaterialResolution, RecordsOneIssuePerUnresolvedSlot) {
    Resolution r;
    // Brand A and Brand B are both plain PLA; Cool PETG supports only the unselected cool plate,
    // and Off TPU is unusable.
    r.options = {option("Brand A PLA", "PLA", {"hot", "cool"}), option("Brand B PLA", "PLA", {"hot"}),
                 option("Cool PETG", "PETG", {"cool"}), option("Off TPU", "TPU", {"hot"}, false)};
    const struct {
        const char* materials;
        const char* code;
        const char* message;
    } cases[] = {
        {R"([{"material_type": "PLA"}])", "native_material_ambiguous",
         "source material slot 0 type 'PLA' matches multiple native profiles (Brand A PLA, Brand B PLA); "
         "select native_filament_profile_names explicitly"},
        {R"([{"material_type": "PETG"}])", "native_material_plate_incompatible",
         "Source material slot 0 type 'PETG' does not support selected build plate 'High Temp Plate'."},
        {R"([{"name": "Brand A PLA", "material_type": "PLA"}, {"material_type": "TPU"}])",
         "native_material_unavailable",
         "no available native filament profile matches source material slot 1 type 'TPU'; "
         "select a compatible native_filament_profile_names entry"},
        {R"([{"native_filament_profile_name": "Cool PETG", "material_type": "PETG"}])",
         "native_material_plate_incompatible",
         "Native filament profile 'Cool PETG' does not support selected build plate 'High Temp Plate'."},
        {R"([{"native_filament_profile_name": "Missing", "material_type": "PLA"}])",
         "native_material_selection_invalid",
         "Selected native filament profile 'Missing' does not match this machine and material; "
         "select a compatible native preset."},
        {R"([{"native_filament_profile_name": "Brand A PLA", "material_type": "PETG"}])",
         "native_material_selection_invalid",
         "Selected native filament profile 'Brand A PLA' does not match this machine and material; "
         "select a compatible native preset."},
        {R"([{"native_filament_profile_name": "Off TPU", "material_type": "TPU"}])",
         "native_material_selection_invalid",
         "Selected native filament profile 'Off TPU' does not match this machine and material; "
         "select a compatible native preset."},
    };
    // Case three resolves slot 0 by its exact name, so only slot 1 gives an issue. Cool PETG, the
    // only PETG, is not taken as a lone candidate but reported as plate incompatible; an explicit
    // name that is missing, of another type or unusable is invalid.
    for (const auto& c : cases) {
        const json materials = json::parse(c.materials);
        const json result = r.run(materials);
        // The last slot is the one each case expects to fail.
        const std::size_t index = materials.size() - 1;
        const json& slot = materials.at(index);
        const std::string type = slot.value("material_type", "");
        const json issue = {{"build_plate_uid", "hot"},  {"code", c.code},       {"material_index", index},
                            {"material_name", ""}, {"material_type", type}, {"message", c.message}};
        // Any issue leaves the resolution not ready, while the unresolved slot keeps its entry
        // with a null selection.
        EXPECT_EQ(result.at("ready"), false) << c.materials;
        EXPECT_EQ(result.at("issues"), json::array({issue})) << c.materials;
        EXPECT_EQ(result.at("materials").size(), materials.size()) << c.materials;
        EXPECT_EQ(result.at("materials").at(index).at("selected_profile_name"), nullptr) << c.materials;
    }
}

// With no project_value in the binding the message names the plate by its uid. An invalid explicit
// name still lists the presets fitting the slot type: Brand PLA for a PLA slot, not Cool PETG.
TEST(MaterialResolution, KeepsFittingPresetsOfAnInvalidChoiceAndNamesThePlateByUidWithoutProjectValue) {
    Resolution r;
    r.binding = {{"build_plate_uid", "hot"}};
    r.options = {option("Brand PLA", "PLA", {"hot"}), option("Cool PETG", "PETG", {"cool"})};
    const json result = r.run(json::parse(R"([{"native_filament_profile_name": "Cool PETG", "material_type": "PETG"}])"));
    EXPECT_EQ(result.at("issues").at(0).at("message"),
              "Native filament profile 'Cool PETG' does not support selected build plate 'hot'.");
    const json invalid = r.run(json::parse(R"([{"native_filament_profile_name": "Nope", "material_type": "PLA"}])"));
    EXPECT_EQ(invalid.at("materials").at(0).at("profiles").size(), 1u);
    EXPECT_EQ(invalid.at("materials").at(0).at("profiles").at(0).at("name"), "Brand PLA");
}

TEST(MaterialResolution, PlateCompatibilityFollowsTheChoiceOrTheFittingPresets) {
    Resolution r;
    // Marked unavailable for the selected plate only: still a fitting preset, not a candidate.
    json zero_on_hot = option("Brand PLA", "PLA", {"cool"});
    zero_on_hot["available"] = false;
    zero_on_hot["unavailable_reason"] = "native profile does not support the selected build plate";
    r.options = {zero_on_hot, option("Brand PETG", "PETG", {"hot"}), option("Other PETG", "PETG", {"hot", "cool"})};

    // The only PLA preset fits but cannot serve hot, so the slot gets a plate issue; its listed
    // profile shows available true and no unavailable_reason, and it makes cool compatible but not
    // hot.
    const json plate_zero = r.run(json::parse(R"([{"material_type": "PLA"}])"));
    EXPECT_EQ(plate_zero.at("issues").at(0).at("code"), "native_material_plate_incompatible");
    EXPECT_EQ(plate_zero.at("materials").at(0).at("profiles"),
              json::parse(R"([{"available": true, "material_type": "PLA", "name": "Brand PLA",
                               "supported_build_plate_uids": ["cool"], "vendor": "V"}])"));
    EXPECT_EQ(compatible_plates(plate_zero), json::parse(R"({"hot": false, "cool": true})"));

    // An explicit choice alone decides the plates: Brand PETG serves only hot, so cool is
    // incompatible even though Other PETG, also fitting, supports it.
    const json chosen = r.run(json::parse(R"([{"native_filament_profile_name": "Brand PETG", "material_type": "PETG"}])"));
    EXPECT_EQ(chosen.at("ready"), true);
    EXPECT_EQ(compatible_plates(chosen), json::parse(R"({"hot": true, "cool": false})"));

    // The slot name picks Other PETG by rule 1; with no explicit choice, the fitting presets
    // together cover both plates.
    const json by_rule = r.run(json::parse(R"([{"name": "Other PETG", "material_type": "PETG"}])"));
    EXPECT_EQ(by_rule.at("materials").at(0).at("selected_profile_name"), "Other PETG");
    EXPECT_EQ(compatible_plates(by_rule), json::parse(R"({"hot": true, "cool": true})"));

    // A plate is compatible only if every slot supports it: the PLA slot lacks hot, and the ABS
    // slot, with no fitting preset, supports neither.
    const json two_slots = r.run(json::parse(R"([{"material_type": "PLA"}, {"material_type": "ABS"}])"));
    EXPECT_EQ(compatible_plates(two_slots), json::parse(R"({"hot": false, "cool": false})"));
}

// A slot without an explicit choice is carried as an empty name; the test checks it is not read as
// choosing the option named "". Both plates are compatible through the cool-only and hot-only
// fitting presets together.
TEST(MaterialResolution, AnUnselectedSlotIsNotTiedToAnOptionNamedEmpty) {
    Resolution r;
    r.options = {option("", "PLA", {"cool"}), option("Brand PLA", "PLA", {"hot"})};
    const json result = r.run(json::parse(R"([{"material_type": "PLA"}])"));
    EXPECT_EQ(result.at("materials").at(0).at("selected_profile_name"), "Brand PLA");
    EXPECT_EQ(compatible_plates(result), json::parse(R"({"hot": true, "cool": true})"));
}

// Options are read field by field even when unusable: a missing name throws the JSON library's
// out_of_range and a non-object option its type_error, not ProjectSettingsError.
TEST(MaterialResolution, RefusesAnOptionWithoutNameOrNotAnObjectEvenWhenUnusable) {
    Resolution r;
    json unnamed = option("A", "PLA", {"hot"}, false);
    unnamed.erase("name");
    r.options = {option("Brand PLA", "PLA", {"hot"}), unnamed};
    const json materials = json::parse(R"([{"material_type": "PLA"}])");
    EXPECT_THROW(r.run(materials), json::out_of_range);
    r.options = {option("Brand PLA", "PLA", {"hot"}), 5};
    EXPECT_THROW(r.run(materials), json::type_error);
}

// A one-entry default list serves all three slots as the preferred name, so Other PLA wins over
// Brand PLA, and the untyped third slot takes the type PLA from that default.
TEST(MaterialResolution, DefaultsServeAsPreferredNamesAndSupplyAMissingType) {
    Resolution r;
    r.options = {option("Brand PLA", "PLA", {"hot"}), option("Other PLA", "PLA", {"hot"}),
                 option("Brand PETG", "PETG", {"hot"}), option("Other PETG", "PETG", {"hot"})};
    r.source = {{"default_filament_profile_names", {"Other PLA"}}};
    const json three = r.run(json::parse(R"([{"material_type": "PLA"}, {"material_type": "PLA"}, {}])"));
    for (const json& material : three.at("materials")) EXPECT_EQ(material.at("selected_profile_name"), "Other PLA");
    EXPECT_EQ(three.at("materials").at(2).at("material_type"), "PLA");

    // An empty default list falls back to default_filament_profile_name, whose preset supplies
    // PETG to the untyped slot; both PETG presets are then listed.
    r.source = {{"default_filament_profile_names", json::array()}, {"default_filament_profile_name", "Brand PETG"}};
    const json typed = r.run(json::parse(R"([{"name": "Jade"}])"));
    EXPECT_EQ(typed.at("materials").at(0).at("material_type"), "PETG");
    EXPECT_EQ(typed.at("materials").at(0).at("selected_profile_name"), "Brand PETG");
    EXPECT_EQ(typed.at("materials").at(0).at("profiles").size(), 2u);
}

// An option without machine_compatible is usable through available alone, as A is; B, with neither
// flag, is dropped. The untyped slot keeps an empty type, A is chosen, and the untyped C is not
// listed.
TEST(MaterialResolution, UsabilityFallsBackToAvailability) {
    Resolution r;
    json only_available = {{"available", true}, {"material_type", "PLA"}, {"name", "A"},
                           {"supported_build_plate_uids", {"hot"}}};
    json neither = {{"material_type", "PLA"}, {"name", "B"}, {"supported_build_plate_uids", {"hot"}}};
    json untyped = option("C", "", {"hot"});
    r.options = {only_available, neither, untyped};
    const json result = r.run(json::parse(R"([{"name": "x"}])"));
    EXPECT_EQ(result.at("materials").at(0).at("selected_profile_name"), "A");
    EXPECT_EQ(result.at("materials").at(0).at("material_type"), "");
    EXPECT_EQ(result.at("materials").at(0).at("profiles").size(), 1u);
}

// The identity fields are echoed into the result without a type check: a number, a null and an
// array all pass.
TEST(MaterialResolution, CopiesTheRequestIdentitiesAsTheyAre) {
    Resolution r;
    r.request = {{"slicer_id", 5}, {"machine_uid", nullptr}, {"nozzle_uid", {1}}};
    r.options = {option("Brand PLA", "PLA", {"hot"})};
    const json result = r.run(json::parse(R"([{"material_type": "PLA"}])"));
    EXPECT_EQ(result.at("slicer_id"), 5);
    EXPECT_EQ(result.at("machine_uid"), nullptr);
    EXPECT_EQ(result.at("nozzle_uid"), json::array({1}));
}

// Overload for a whole resolution: returns the ProjectSettingsError message from run, or "(no
// error)".
std::string error_of(const Resolution& r, const json& materials) {
    try {
        r.run(materials);
    } catch (const ProjectSettingsError& error) {
        return error.what();
    }
    return "(no error)";
}

// An empty array, an object and null all count as no selected material; json(257, json::object())
// builds 257 empty slots, one past the 256 limit.
TEST(MaterialResolution, RefusesAnEmptyOrOversizedPalette) {
    Resolution r;
    for (const json& materials : {json::array(), json::object(), json(nullptr)}) {
        EXPECT_EQ(error_of(r, materials), "source_materials must contain at least one selected material");
    }
    EXPECT_EQ(error_of(r, json(257, json::object())), "source_materials must not hold more than 256 slots");
}

}  // namespace
}  // namespace zorvik
