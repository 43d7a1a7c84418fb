// Matching palette entries to source slots, PETG conversion, preset renames, slot colours and
// the filament identity of a project without one.
#include <string>

#include <gtest/gtest.h>

#include "failure_message.hpp"
#include "source_materials/material_identity.hpp"
#include "source_materials/material_match.hpp"
#include "source_materials/petg_conversion.hpp"
#include "source_materials/source_materials.hpp"

namespace zorvik {
namespace {

using test::failure_message;

const json two_slot_source = json::parse(R"({"filament_type": ["PETG", "PLA Basic"],
    "filament_settings_id": ["Generic PETG HF Basic", "Bambu PLA Basic"]})");

TEST(MatchSourceMaterial, FindsTheSlotServingEachEntry) {
    // Each case gives the expected matched type, display name, source slot index and generic flag.
    const struct {
        const char* entry;
        const char* source;
        const char* type;
        const char* display;
        int slot;  // -1: none
        bool generic;
    } cases[] = {
        {R"({"material_type": "PLA", "name": "x"})", R"({"filament_type": ["PETG", "PLA Basic"]})", "PLA", "PLA", 1, true},
        {R"({"material_type": "pla basic"})", R"({"filament_type": ["PLA Matte", "PLA"]})", "pla basic", "pla basic", 1, true},
        {R"({"material_type": "PETG HF"})", R"({"filament_type": ["PETG"], "filament_settings_id": ["Generic PETG HF Basic"]})",
         "PETG", "PETG HF", 0, false},
        {R"({"material_type": "PETG"})", R"({"filament_type": ["PLA", "Bambu petg"]})", "PETG", "PETG Basic", 1, true},
        {R"({"material_type": "PETG Rapid"})", R"({"filament_type": ["PETG", "PETG Rapid"]})", "PETG", "PETG Rapid", 1, false},
        {R"({"material_type": "PETG Rapid"})", R"({"filament_type": ["PETG RapidX", "PETG Rapid"]})", "PETG", "PETG Rapid", 1, false},
        {R"({"name": "Generic PETG Black"})", R"({"filament_type": ["PLA"]})", "PETG", "PETG Basic", -1, true},
        {R"({"name": "PETG-CF"})", R"({"filament_type": ["PLA", "PETG-CF"]})", "PETG-CF", "PETG-CF", 1, true},
        {R"({"material_type": "ABS"})", R"({"filament_type": ["ABS+", "abs"]})", "ABS", "ABS", 1, true},
    };
    for (const auto& c : cases) {
        // Own slot 0 is passed to every case.
        const SourceMaterialMatch match = match_source_material(json::parse(c.entry), json::parse(c.source), 0);
        EXPECT_EQ(match.type, c.type) << c.entry;
        EXPECT_EQ(match.display, c.display) << c.entry;
        // An empty optional slot is compared as -1, the marker used in the cases.
        EXPECT_EQ(match.source_slot ? static_cast<int>(*match.source_slot) : -1, c.slot) << c.entry;
        EXPECT_EQ(match.generic, c.generic) << c.entry;
        // Every case resolves, including the one that finds no slot.
        EXPECT_TRUE(match.resolved);
    }
}

// A preset name matching a settings id, compared regardless of case, wins over the own slot.
// Otherwise the own slot is used if its type matches, and failing that the first matching slot.
// For example, "mine" with own slot 2 lands on slot 0, because slot 2 is PETG, and own slot 7 lies
// past the end and also gives 0.
TEST(MatchSourceMaterial, PrefersTheNamedPresetThenTheEntrysOwnSlot) {
    const json source = json::parse(R"({"filament_type": ["PLA", "PLA", "PETG"],
        "filament_settings_id": ["Generic PLA", "Generic PLA Silk", "Generic PETG"]})");
    const struct {
        const char* entry;
        std::uint64_t own_slot;
        int slot;
    } cases[] = {
        {R"({"material_type": "PLA", "name": "Generic PLA Silk"})", 0, 1},
        {R"({"material_type": "PLA", "name": "Generic PLA"})", 1, 0},
        {R"({"material_type": "PLA", "name": "generic pla silk"})", 1, 1},
        {R"({"material_type": "PLA", "name": "mine"})", 1, 1},
        {R"({"material_type": "PLA", "name": "mine"})", 2, 0},
        {R"({"material_type": "PLA", "name": "mine"})", 7, 0},
    };
    for (const auto& c : cases) {
        const SourceMaterialMatch match = match_source_material(json::parse(c.entry), source, c.own_slot);
        EXPECT_EQ(match.source_slot ? static_cast<int>(*match.source_slot) : -1, c.slot) << c.entry << c.own_slot;
    }
}

// Without a type, and with no name that yields PETG, the match stays unresolved: generic, not
// PETG, no slot, and empty texts.
TEST(MatchSourceMaterial, GivesTheBlankMatchWithoutTypeOrPetgName) {
    for (const char* entry : {R"({"name": "PLA Matte"})", "{}", R"({"material_type": null, "name": 5})"}) {
        const SourceMaterialMatch match = match_source_material(json::parse(entry), json::parse("{}"), 0);
        EXPECT_FALSE(match.resolved) << entry;
        EXPECT_TRUE(match.generic);
        EXPECT_FALSE(match.petg);
        EXPECT_FALSE(match.source_slot);
        // Joining the type and display text checks that both are empty in one comparison.
        EXPECT_EQ(match.type + match.display, "");
    }
}

TEST(MatchSourceMaterial, RefusesEntriesWithoutUsableSettings) {
    const struct {
        const char* entry;
        const char* message;
    } cases[] = {
        {R"({"material_type": "ABS"})", "source project has no material settings for ABS"},
        {R"({"material_type": "PETG HF"})", "source project has no material settings for PETG HF"},
        {R"({"material_type": "PETG-CF"})", "source project has no material settings for PETG-CF"},
        {R"({"material_type": "  ", "name": "Mine"})", "source material has no explicit material_type: Mine"},
        {R"({"material_type": 3})", "source_materials.material_type must be text"},
    };
    const json source = json::parse(R"({"filament_type": ["PETG", "PLA Basic"]})");
    for (const auto& c : cases) {
        EXPECT_EQ(failure_message([&] { match_source_material(json::parse(c.entry), source, 0); }), c.message);
    }
    // A non-object entry fails inside the json library with type_error, not with a
    // project-settings message.
    EXPECT_THROW(match_source_material(json::parse("[]"), source, 0), json::type_error);
}

// The conversion depends on the key. The type and preset name take the match's texts. A blank or
// null vendor becomes "Bambu Lab", while any other vendor is kept. One id is rewritten and others
// are kept. Temperatures are set to fixed values. A key not in the table gives null.
TEST(PetgSlotValue, ConvertsTheKeysOfTheTable) {
    SourceMaterialMatch match;
    match.type = "PETG";
    match.display = "PETG Basic";
    EXPECT_EQ(petg_slot_value("filament_type", "PLA", match), "PETG");
    EXPECT_EQ(petg_slot_value("filament_settings_id", "Bambu PLA Basic", match), "Bambu PETG Basic");
    EXPECT_EQ(petg_slot_value("filament_vendor", "", match), "Bambu Lab");
    EXPECT_EQ(petg_slot_value("filament_vendor", nullptr, match), "Bambu Lab");
    EXPECT_EQ(petg_slot_value("filament_vendor", "Polymaker", match), "Polymaker");
    EXPECT_EQ(petg_slot_value("filament_ids", "GFA00", match), "GFG00");
    EXPECT_EQ(petg_slot_value("filament_ids", "P1", match), "P1");
    EXPECT_EQ(petg_slot_value("nozzle_temperature", "220", match), "255");
    EXPECT_EQ(petg_slot_value("cool_plate_temp_initial_layer", "35", match), "0");
    EXPECT_TRUE(petg_slot_value("fan_max_speed", "100", match).is_null());
}

// The name is trimmed first, and a blank name becomes the replacement alone. "PLA PLA Basic"
// becomes "PLA X", so "PLA Basic" is tried before "PLA" in table order and wins even though it
// starts later. Matching is case-sensitive, so "pla basic" is left unchanged.
TEST(ReplacePlaFamilyName, ReplacesTheFirstFamilyNameInTableOrder) {
    EXPECT_EQ(replace_pla_family_name("  Bambu PLA Matte Black ", "PETG HF"), "Bambu PETG HF Black");
    EXPECT_EQ(replace_pla_family_name(" \t ", "PETG HF"), "PETG HF");
    EXPECT_EQ(replace_pla_family_name("PLA PLA Basic", "X"), "PLA X");
    EXPECT_EQ(replace_pla_family_name("Generic ABS", "X"), "Generic ABS");
    EXPECT_EQ(replace_pla_family_name("pla basic", "X"), "pla basic");
}

// For index i, the key "Slot i+1" is looked up first, then the bare index. For example, index 0
// takes "#111111" over the "0" entry, index 1 finds no "Slot 2" and takes "1", and index 2 finds
// neither and gets the fallback "#C8C8C8".
TEST(DefaultSlotColour, PrefersTheSlotNameThenTheIndex) {
    const json colours = json::parse(R"({"Slot 1": "#111111", "0": "#000000", "1": "#AAAAAA", "Slot 4": "#444444"})");
    EXPECT_EQ(default_slot_colour(colours, 0), "#111111");
    EXPECT_EQ(default_slot_colour(colours, 1), "#AAAAAA");
    EXPECT_EQ(default_slot_colour(colours, 2), "#C8C8C8");
    EXPECT_EQ(default_slot_colour(colours, 3), "#444444");
    EXPECT_EQ(default_slot_colour(json::object(), 0), "#C8C8C8");
    // A found colour must be non-empty text; the message names the key it came from.
    EXPECT_EQ(failure_message([] { default_slot_colour(json::parse(R"({"Slot 2": 5})"), 1); }),
              "source_slot_colours.Slot 2 must be non-empty text");
    EXPECT_EQ(failure_message([] { default_slot_colour(json::parse(R"({"0": ""})"), 0); }),
              "source_slot_colours.0 must be non-empty text");
    // Colours that are not an object fail in the json library with type_error.
    EXPECT_THROW(default_slot_colour(json::array(), 0), json::type_error);
}

// Parses both texts, so each test can write its project and request as literals.
json synthesize(const char* project, const char* request) {
    return synthesize_filament_identity(json::parse(project), json::parse(request));
}

TEST(SynthesizeFilamentIdentity, NamesEverySlotByTheDefaultProfile) {
    const char* palette = R"({"source_materials": [{"material_type": "tpu"}, {}]})";
    // The textual profile is copied into every slot's settings id, and its type is added. The slot
    // count is 3 here, taken from the project's three-entry vendor list rather than the two
    // palette entries.
    EXPECT_EQ(synthesize(R"({"default_filament_profile": "Bambu PLA-CF Black", "filament_vendor": ["a", "b", "c"]})", palette),
              json::parse(R"({"default_filament_profile": "Bambu PLA-CF Black", "filament_vendor": ["a", "b", "c"],
                  "filament_settings_id": ["Bambu PLA-CF Black", "Bambu PLA-CF Black", "Bambu PLA-CF Black"],
                  "filament_type": ["PLA-CF", "PLA-CF", "PLA-CF"]})"));
    // An array profile names both palette slots with its one entry and adds no filament_type.
    EXPECT_EQ(synthesize(R"({"default_filament_profile": ["SuperPLA"]})", palette),
              json::parse(R"({"default_filament_profile": ["SuperPLA"], "filament_settings_id": ["SuperPLA", "SuperPLA"]})"));
    EXPECT_EQ(synthesize(R"({"default_filament_profile": "Generic TPU 95A"})", palette)["filament_type"],
              json::parse(R"(["TPU", "TPU"])"));
    // An existing one-entry filament_type sets the slot count to 1, even though the palette has
    // two entries.
    EXPECT_EQ(synthesize(R"({"default_filament_profile": "x", "filament_type": ["PLA"]})", palette)["filament_settings_id"],
              json::parse(R"(["x"])"));
    // An existing filament_settings_id leaves the project unchanged, even when it is empty.
    EXPECT_EQ(synthesize(R"({"filament_settings_id": []})", "{}"), json::parse(R"({"filament_settings_id": []})"));
    // A request without source_materials leaves the project unchanged.
    EXPECT_EQ(synthesize(R"({"a": 1})", R"({"merge_sources": []})"), json::parse(R"({"a": 1})"));
}

TEST(SynthesizeFilamentIdentity, RefusesProjectsWithoutAProfileIdentity) {
    // A missing, empty or non-text profile, or an empty array or array of empty text, leaves no
    // identity to copy.
    for (const char* project : {"{}", R"({"default_filament_profile": ""})", R"({"default_filament_profile": []})",
                                R"({"default_filament_profile": [""]})", R"({"default_filament_profile": 3})"}) {
        EXPECT_EQ(failure_message([&] { synthesize(project, R"({"source_materials": [{}]})"); }),
                  "source project has no material profile identity")
            << project;
    }
    json crowded = json::parse(R"({"default_filament_profile": "p"})");
    crowded["filament_type"] = json::array();
    // 257 entries is one more than the 256-slot limit. The request is empty, so the project's own
    // arrays are checked even with no palette.
    crowded["filament_type"].get_ref<json::array_t&>().assign(257, "PLA");
    EXPECT_EQ(failure_message([&] { synthesize_filament_identity(crowded, json::object()); }),
              "source project must not hold more than 256 filament slots");
    json palette = json::parse(R"({"source_materials": []})");
    // The palette is capped at the same limit, with its own message.
    palette["source_materials"].get_ref<json::array_t&>().assign(257, json::object());
    EXPECT_EQ(failure_message([&] { synthesize_filament_identity(json::parse(R"({"default_filament_profile": "p"})"), palette); }),
              "source_materials must not hold more than 256 slots");
}

}  // namespace
}  // namespace zorvik
