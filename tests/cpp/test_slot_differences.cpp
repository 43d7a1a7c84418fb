// Slot-scoped difference lists and the per-slot values carried from matched source slots.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "failure_message.hpp"
#include "slots/slots.hpp"
#include "source_materials/slot_values.hpp"

namespace zorvik {
namespace {

using test::failure_message;

// Name of the difference-list member that every case below reads or writes.
constexpr const char* list_key = "different_settings_to_system";

// Builds a project from filament_type JSON text, which sets the slot count. The difference list is
// added only when list is non-null, and the text "null" stores JSON null.
json with_list(const char* slots, const char* list) {
    json project = json::parse(std::string(R"({"filament_type": )") + slots + "}");
    if (list) project[list_key] = json::parse(list);
    return project;
}

// The full list has offset + slots + 1 entries. With two slots and offset 1 that is 4: entry 0 for
// general keys, entries 1-2 for the slots and entry 3 for the rest. A single joined entry is
// split, trimmed and sorted, keys such as filament_type are repeated in each slot entry, and empty
// names are dropped.
TEST(ReadSlotDifferenceList, ChecksOrSpreadsTheList) {
    const struct {
        const char* list;  // nullptr: absent
        std::uint64_t offset;
        const char* expected;
    } cases[] = {
        {R"(["layer_height;filament_type;printer_settings_id"])", 1,
         R"(["layer_height", "filament_type", "filament_type", "printer_settings_id"])"},
        {R"("layer_height;filament_type;printer_settings_id")", 1,
         R"(["layer_height", "filament_type", "filament_type", "printer_settings_id"])"},
        {R"(["layer_height;filament_type;printer_settings_id"])", 0,
         R"(["filament_type", "filament_type", "printer_settings_id"])"},
        {R"([" b ; a ;; nozzle_temperature"])", 1, R"(["a;b", "nozzle_temperature", "nozzle_temperature", ""])"},
        {R"(["a", "b", "c", "d"])", 1, R"(["a", "b", "c", "d"])"},
        {nullptr, 1, R"(["", "", "", ""])"},
        {"null", 1, R"(["", "", "", ""])"},
        {"[]", 0, R"(["", "", ""])"},
    };
    // A list already of full length, such as ["a", "b", "c", "d"], comes back unchanged. Absent,
    // null or empty lists become all-empty entries, for example 3 of them with offset 0.
    for (const auto& c : cases) {
        EXPECT_EQ(read_slot_difference_list(with_list(R"(["A", "B"])", c.list), DifferenceListLayout{list_key, c.offset, 1, false}),
                  json::parse(c.expected))
            << (c.list ? c.list : "absent");
    }
    // Two entries with two slots are neither one joined entry nor the full four, so the list is
    // refused.
    EXPECT_EQ(failure_message([] { read_slot_difference_list(with_list(R"(["A", "B"])", R"(["a", "b"])"), DifferenceListLayout{list_key, 1, 1, false}); }),
              "source project different_settings_to_system count does not match its declared filament-slot protocol");
}

// With the scoped flag true, a material key like filament_colour goes into each slot entry and
// other keys into entry 0. Without it, every changed key goes into entry 0. Either way, existing
// entries are merged with the new keys and sorted, so "b;a" becomes "a;b".
TEST(RecordDifferenceKeys, PutsMaterialKeysInSlotEntriesOfScopedLists) {
    const KeySet changed = {"enable_prime_tower", "filament_colour"};
    json scoped = with_list(R"(["A", "B"])", R"(["b;a", "x", "", "printer_settings_id"])");
    record_difference_keys(scoped, changed, DifferenceListLayout{list_key, 1, 1, true});
    EXPECT_EQ(scoped[list_key],
              json::parse(R"(["a;b;enable_prime_tower", "filament_colour;x", "filament_colour", "printer_settings_id"])"));

    json unscoped = with_list(R"(["A", "B"])", R"(["b;a", "x", "", "printer_settings_id"])");
    record_difference_keys(unscoped, changed, DifferenceListLayout{list_key, 1, 1, false});
    EXPECT_EQ(unscoped[list_key],
              json::parse(R"(["a;b;enable_prime_tower;filament_colour", "x", "", "printer_settings_id"])"));

    // An absent list with changed keys is created as one joined entry, "b;c", not as the full
    // per-slot layout.
    json absent = with_list(R"(["A"])", nullptr);
    record_difference_keys(absent, {"c", "b"}, DifferenceListLayout{list_key, 1, 1, false});
    EXPECT_EQ(absent[list_key], json::parse(R"(["b;c"])"));

    // An empty change set adds no list, but it replaces a null list with an empty array.
    json untouched = with_list(R"(["A"])", nullptr);
    record_difference_keys(untouched, {}, DifferenceListLayout{list_key, 1, 1, false});
    EXPECT_FALSE(untouched.contains(list_key));
    json emptied = with_list(R"(["A"])", "null");
    record_difference_keys(emptied, {}, DifferenceListLayout{list_key, 1, 1, false});
    EXPECT_EQ(emptied[list_key], json::array());
}

// A resolved PLA match that points at the given source slot.
SourceMaterialMatch matched(std::uint64_t slot) {
    SourceMaterialMatch match;
    match.type = match.display = "PLA";
    match.resolved = true;
    match.source_slot = slot;
    return match;
}

// Output slot 0 takes source slot 1 and output slot 1 takes source slot 0. In the project,
// filament_flow_ratio has two entries per slot, so each source value fills both: ["0.8", "0.8",
// "0.9", "0.9"]. filament_colour and layer_height keep the project's values. The copied keys are
// then listed, sorted, in both slot entries of the scoped list.
TEST(FillSourceSlotValues, CopiesTheMatchedSlotsValues) {
    json project = json::parse(R"({"filament_type": ["PLA", "PETG"], "nozzle_temperature": ["a", "b"],
        "filament_flow_ratio": ["1", "1", "2", "2"], "filament_colour": ["#1", "#2"], "layer_height": ["9", "9"],
        "different_settings_to_system": ["", "", "", ""]})");
    const json source = json::parse(R"({"filament_type": ["PLA", "PETG"], "nozzle_temperature": ["a", "b"],
        "filament_flow_ratio": ["0.9", "0.8"], "filament_colour": ["#3", "#4"], "layer_height": ["7", "7"]})");
    fill_source_slot_values(project, source, {matched(1), matched(0)}, false, DifferenceListLayout{list_key, 1, 1, true});
    EXPECT_EQ(project, json::parse(R"({"filament_type": ["PETG", "PLA"], "nozzle_temperature": ["b", "a"],
        "filament_flow_ratio": ["0.8", "0.8", "0.9", "0.9"], "filament_colour": ["#1", "#2"], "layer_height": ["9", "9"],
        "different_settings_to_system": ["", "filament_flow_ratio;filament_type;nozzle_temperature",
                                         "filament_flow_ratio;filament_type;nozzle_temperature", ""]})"));
}

// With an empty source and the flag true, a PETG match writes the PETG values shown, adds the two
// nozzle range keys and leaves fan_max_speed as it was.
TEST(FillSourceSlotValues, ConvertsToGenericPetgWhereTheSourceHasNone) {
    SourceMaterialMatch petg;
    petg.type = "PETG";
    petg.display = "PETG Basic";
    petg.petg = petg.resolved = true;
    json project = json::parse(R"({"filament_type": ["PLA"], "nozzle_temperature": ["220"], "filament_vendor": [""],
        "filament_ids": ["GFA00"], "filament_settings_id": ["Bambu PLA Basic"], "fan_max_speed": ["100"],
        "default_filament_profile": ["Bambu PLA Basic @BBL"]})");
    fill_source_slot_values(project, json::object(), {petg}, true, DifferenceListLayout{list_key, 1, 1, false});
    EXPECT_EQ(project, json::parse(R"({"filament_type": ["PETG"], "nozzle_temperature": ["255"],
        "filament_vendor": ["Bambu Lab"], "filament_ids": ["GFG00"], "filament_settings_id": ["Bambu PETG Basic"],
        "fan_max_speed": ["100"], "default_filament_profile": ["Bambu PETG Basic @BBL"],
        "nozzle_temperature_range_low": ["230"], "nozzle_temperature_range_high": ["270"]})"));
}

// A one-entry array is widened to the three slots by repeating its value. Blank matches copy
// nothing.
TEST(FillSourceSlotValues, WidensShortArraysAndLeavesBlankPalettesAlone) {
    json project = json::parse(R"({"filament_type": ["PLA", "PLA", "PLA"], "nozzle_temperature": ["220"]})");
    fill_source_slot_values(project, project, {SourceMaterialMatch{}, SourceMaterialMatch{}, matched(0)}, false,
                            DifferenceListLayout{list_key, 1, 1, false});
    EXPECT_EQ(project["nozzle_temperature"], json::parse(R"(["220", "220", "220"])"));

    // A blank match with the flag false changes nothing. With the flag true it still creates the
    // scoped list, at full length 1 + 3 + 1 = 5.
    const json before = project;
    fill_source_slot_values(project, project, {SourceMaterialMatch{}}, false, DifferenceListLayout{list_key, 1, 1, true});
    EXPECT_EQ(project, before);
    fill_source_slot_values(project, project, {SourceMaterialMatch{}}, true, DifferenceListLayout{list_key, 1, 1, true});
    EXPECT_EQ(project[list_key], json::parse(R"(["", "", "", "", ""])"));
}

}  // namespace
}  // namespace zorvik
