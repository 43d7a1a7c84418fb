// Text keys, the preset rule chain and the explicit material selection.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/project_settings_error.hpp"
#include "common/value_text.hpp"
#include "targets/material_matching.hpp"

namespace zorvik {
namespace {

// Runs the call and returns the message of a ProjectSettingsError it throws, or "(no error)" when
// it returns normally; any other exception type passes through and fails the test on its own.
template <typename Call>
std::string error_of(Call call) {
    try {
        call();
    } catch (const ProjectSettingsError& error) {
        return error.what();
    }
    // A fixed sentinel makes a call that should have thrown show up as a string mismatch in
    // EXPECT_EQ instead of passing.
    return "(no error)";
}

// trim_upper drops leading and trailing whitespace, tabs and CR/LF included, upper-cases ASCII
// letters and keeps inner spaces, so blank input ends empty; alphanumeric_bytes keeps only ASCII
// letters and digits, in their own case.
TEST(MaterialTextKeys, TrimUpperAndAlphanumericBytes) {
    EXPECT_EQ(trim_upper("\t petg hf \r\n"), "PETG HF");
    EXPECT_EQ(trim_upper("   "), "");
    EXPECT_EQ(trim_upper(""), "");
    // Bytes above 0x7F pass through trim_upper unchanged.
    EXPECT_EQ(trim_upper("pla \xC3\xA9"), "PLA \xC3\xA9");
    EXPECT_EQ(alphanumeric_bytes("Generic PLA @P1"), "GenericPLAP1");
    // The same high bytes are dropped by alphanumeric_bytes along with the punctuation and the
    // space, so the result can be empty.
    EXPECT_EQ(alphanumeric_bytes("\xC3\xA9-_ "), "");
}

// The cases show the family as the first whole word, split at spaces or hyphens, that is a known
// family, trimmed and upper-cased: "XPLA PLA" gives PLA because XPLA is no whole-word match, and
// "tpe tpu" skips TPE. PLAPLA, with no such word, comes back whole, and PA6-CF stays whole rather
// than being cut at its hyphen.
TEST(MaterialTextKeys, NormalisesToTheFirstWholeWordFamily) {
    const struct {
        const char* type;
        const char* family;
    } cases[] = {
        {"PETG-CF", "PETG"}, {"PETG HF", "PETG"}, {" pla basic ", "PLA"}, {"PLA+", "PLA"},
        {"PA6-CF", "PA6-CF"}, {"PCTG", "PCTG"},   {"PETG PLA", "PETG"},   {"", ""},
        {"asa-aero", "ASA"},  {"TPU 95A", "TPU"}, {"PP-GF", "PP"},        {"PPS", "PPS"},
        {"HIPS", "HIPS"},     {"XPLA PLA", "PLA"}, {"tpe tpu", "TPU"},    {"PLAPLA", "PLAPLA"},
    };
    // Streaming the input type names the failing row.
    for (const auto& c : cases) EXPECT_EQ(normalise_material_type(c.type), c.family) << c.type;
}

// The number in each label names the rule expected to decide: 1 a candidate equal to the slot name
// ignoring case and outer space, 2 the preferred name with its exact bytes, 3 the preferred name
// against candidate names without their "@" suffix, 4a the one Basic preset, 4b the one Generic
// preset, 5 the one preset naming the slot's variant, 6 a lone candidate. A rule that finds two
// decides nothing and hands on; if none decides, the result is nullopt.
TEST(MaterialRuleChain, PicksOnePresetByTheFirstRuleThatDecides) {
    const std::vector<std::string> example = {"Generic PLA @P1", "Brand PLA Basic @P1", "Brand PLA Matte @P1"};
    // A second Basic preset makes rule 4a find two, so rule 4b's Generic preset decides.
    std::vector<std::string> two_basics = example;
    two_basics.push_back("Other PLA Basic @P1");
    const struct {
        const char* rule;
        std::vector<std::string> candidates;
        const char* slot_name;
        const char* slot_type;
        const char* preferred;
        std::optional<std::string> chosen;
    } cases[] = {
        {"4a basic family", example, "Jade White", "PLA", "", "Brand PLA Basic @P1"},
        {"4a basic suffix", example, "Jade White", "PLA BASIC", "", "Brand PLA Basic @P1"},
        {"5 variant", example, "Jade White", "PLA MATTE", "", "Brand PLA Matte @P1"},
        {"4b generic", two_basics, "Jade White", "PLA", "", "Generic PLA @P1"},
        {"1 exact name", example, " brand pla matte @p1 ", "PLA", "", "Brand PLA Matte @P1"},
        {"2 preferred", example, "Jade White", "PLA", "Brand PLA Matte @P1", "Brand PLA Matte @P1"},
        {"3 preferred base", example, "Jade White", "PLA", "generic pla", "Generic PLA @P1"},
        {"3 keeps the preferred suffix", example, "Jade White", "PLA", "Generic PLA @P2", "Brand PLA Basic @P1"},
        {"1 twice, then 2", {"Foo", "FOO", "Bar"}, "foo", "PLA", "Bar", "Bar"},
        {"6 single", {"Something Else"}, "Jade", "PETG", "", "Something Else"},
        {"4a empty type", {"A Basic @P", "B @P"}, "", "", "", "A Basic @P"},
        {"4b empty type", {"Generic @P", "B @P"}, "", "", "", "Generic @P"},
        {"lower case is never basic", {"Generic PLA @P1", "Brand PLA Basic @P1"}, "x", "pla", "", std::nullopt},
        {"ambiguous", {"Brand A PLA @P", "Brand B PLA @P"}, "x", "PLA", "", std::nullopt},
        {"5 ambiguous", {"A PLA Silk", "B PLA Silk"}, "x", "PLA SILK", "", std::nullopt},
        {"a repeated name is two", {"X", "X"}, "x", "PLA", "", std::nullopt},
        {"2 needs the exact bytes", {"Brand A @1", "Brand A @2"}, "x", "ABS", "brand a @1", std::nullopt},
        {"nothing", {}, "x", "PLA", "", std::nullopt},
    };
    // Example: in "3 keeps the preferred suffix", "Generic PLA @P2" matches no name exactly and,
    // keeping its @P2, equals no suffix-less name either, so rule 4a picks Brand PLA Basic @P1.
    for (const auto& c : cases) {
        // match_native_profile does not upper-case the slot type itself, so "pla" reaches neither
        // 4a nor 4b; and rule 6 counts entries, not distinct names, so {"X", "X"} yields nullopt.
        EXPECT_EQ(match_native_profile(c.candidates, c.slot_name, c.slot_type, c.preferred), c.chosen) << c.rule;
    }
}

// A preset fits when its type equals the slot type ignoring case and outer space, when a family or
// Basic slot meets a variant of that family (PLA BASIC accepts PLA SILK), or when a variant slot
// meets a plain family preset whose name mentions the variant or equals the slot name. A family
// mismatch is never rescued by the name, and a blank type on either side never fits.
TEST(MaterialRuleChain, BasicTypeTestAcceptsTheFamilyOrANamedVariant) {
    const struct {
        const char* slot_type;
        const char* preset_type;
        const char* preset_name;
        const char* slot_name;
        bool fits;
    } cases[] = {
        {"PLA", "PLA MATTE", "Brand PLA Matte", "x", true},
        {"PLA BASIC", "PLA SILK", "Brand PLA Silk", "x", true},
        {" pla matte ", "PLA Matte", "x", "y", true},
        {"PLA MATTE", "PLA", "Brand PLA Matte @P", "x", true},
        {"PLA MATTE", "PLA", "Brand PLA Silk", "Jade", false},
        {"PLA MATTE", "PLA", "Jade", " jade ", true},
        {"PETG", "PLA", "PETG named PLA", "x", false},
        {"", "PLA", "x", "x", false},
        {"PLA", " ", "x", "x", false},
        {"PA6-CF", "PA6-CF", "x", "y", true},
        {"PA6-CF", "PA", "Brand PA6-CF", "y", false},
    };
    // Each row prints all three inputs, since several rows share the same slot or preset type.
    for (const auto& c : cases) {
        EXPECT_EQ(profile_matches_basic_type(c.slot_type, c.preset_type, c.preset_name, c.slot_name), c.fits)
            << c.slot_type << " / " << c.preset_type << " / " << c.preset_name;
    }
}

// A request selects by per-slot preset names, by one material_uid for every slot, or by
// material_uids per slot; the uid forms look up the target binding with the request's machine,
// nozzle and material and yield its native_profile_id.
TEST(ExplicitMaterialSelection, ReadsOneIdentityField) {
    const json target = json::parse(R"({"material_bindings": [
        {"machine_uid": "m", "nozzle_uid": "n", "material_uid": "pla", "native_profile_id": "Brand PLA"},
        {"machine_uid": "m", "nozzle_uid": "other", "material_uid": "petg", "native_profile_id": "Wrong"},
        {"machine_uid": "m", "nozzle_uid": "n", "material_uid": "petg", "native_profile_id": "Brand PETG"},
        {"machine_uid": "m", "nozzle_uid": "n", "material_uid": "petg", "native_profile_id": "Brand PETG"},
        {"machine_uid": "m", "nozzle_uid": "n", "material_uid": "abs", "native_profile_id": "A"},
        {"machine_uid": "m", "nozzle_uid": "n", "material_uid": "abs", "native_profile_id": "B"},
        {"machine_uid": "m", "nozzle_uid": "n", "material_uid": "tpu"},
        {"machine_uid": "m", "nozzle_uid": "n", "material_uid": "tpu", "native_profile_id": "Brand TPU"},
        {"machine_uid": "m", "nozzle_uid": "n", "material_uid": "asa", "native_profile_id": "Brand ASA"},
        {"machine_uid": "m", "nozzle_uid": "n", "material_uid": "asa"}]})");
    // The "name" of the middle slot plays no part in the selection.
    const json three = json::parse(R"([{}, {"name": "x"}, {}])");
    using Names = std::vector<std::string>;
    auto select = [&](const char* request, const json& slots) {
        return resolve_explicit_material_selection(json::parse(request), target, slots);
    };
    // Machine and nozzle alone select nothing, giving one empty name per slot.
    EXPECT_EQ(select(R"({"machine_uid": "m", "nozzle_uid": "n"})", three), Names(3));
    EXPECT_EQ(select(R"({"native_filament_profile_names": ["A", "B", "C"]})", three), (Names{"A", "B", "C"}));
    // Without request fields each slot's own native_filament_profile_name is read; the non-object
    // slot 5 and the empty object both give an empty name.
    EXPECT_EQ(select("{}", json::parse(R"([{"native_filament_profile_name": "A"}, 5, {}])")), (Names{"A", "", ""}));
    EXPECT_EQ(select(R"({"machine_uid": "m", "nozzle_uid": "n", "material_uid": "pla"})", three),
              (Names{"Brand PLA", "Brand PLA", "Brand PLA"}));
    // petg is bound twice on nozzle n with the same id, which is not refused, and its binding on
    // nozzle "other" is never considered.
    EXPECT_EQ(select(R"({"machine_uid": "m", "nozzle_uid": "n", "material_uids": ["petg", "tpu", "pla"]})", three),
              (Names{"Brand PETG", "Brand TPU", "Brand PLA"}));
}

TEST(ExplicitMaterialSelection, RefusesBrokenSelections) {
    const json target = json::parse(R"({"material_bindings": [
        {"machine_uid": "m", "nozzle_uid": "n", "material_uid": "abs", "native_profile_id": "A"},
        {"machine_uid": "m", "nozzle_uid": "n", "material_uid": "abs", "native_profile_id": "B"},
        {"machine_uid": "m", "nozzle_uid": "n", "material_uid": "asa", "native_profile_id": "Brand ASA"},
        {"machine_uid": "m", "nozzle_uid": "n", "material_uid": "asa"}]})");
    const json two = json::parse("[{}, {}]");
    const json named = json::parse(R"([{"native_filament_profile_name": ""}, {}])");
    const struct {
        const char* request;
        // slots refers to the local arrays two and named, which outlive cases.
        const json& slots;
        const char* message;
    } cases[] = {
        {R"({"native_filament_profile_names": 5, "material_uid": "abs"})", two,
         "select native materials through one explicit identity field"},
        {R"({"material_uids": []})", named, "select native materials through one explicit identity field"},
        {R"({"native_filament_profile_names": ["A"]})", two,
         "native_filament_profile_names must match source_materials slots"},
        {R"({"native_filament_profile_names": "A"})", two,
         "native_filament_profile_names must match source_materials slots"},
        {R"({"native_filament_profile_names": ["A", ""]})", two,
         "native_filament_profile_names must contain non-empty preset names"},
        {"{}", named, "native_filament_profile_name must contain a non-empty preset name"},
        {R"({"material_uids": ["abs"]})", two, "material_uids must match source_materials slots"},
        {R"({"machine_uid": "m", "nozzle_uid": "n", "material_uid": ""})", two,
         "material_uid(s) must contain non-empty identities"},
        {R"({"machine_uid": "m", "nozzle_uid": "n", "material_uids": ["abs", 7]})", two,
         "target has ambiguous native material preset bindings"},
        {R"({"machine_uid": "m", "nozzle_uid": "n", "material_uids": ["asa", "asa"]})", two,
         "target has ambiguous native material preset bindings"},
        {R"({"machine_uid": "m", "nozzle_uid": "x", "material_uid": "abs"})", two,
         "target has no exact native material binding for 'abs'"},
    };
    // The first row sets names and material_uid together; the second counts an empty material_uids
    // list plus a slot carrying its own name key, even an empty one, as two identity fields. The
    // abs row reports the ambiguity of abs, bound to A and B, rather than the non-text 7.
    for (const auto& c : cases) {
        EXPECT_EQ(error_of([&] { resolve_explicit_material_selection(json::parse(c.request), target, c.slots); }),
                  c.message)
            << c.request;
    }
}

}  // namespace
}  // namespace zorvik
