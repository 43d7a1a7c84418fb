// Slot selection and the compact projection of per-slot project arrays.
#include <string>

#include <gtest/gtest.h>

#include "failure_message.hpp"
#include "slots/slots.hpp"
#include "source_materials/slot_selection.hpp"
#include "source_materials/source_materials.hpp"

namespace zorvik {
namespace {

using test::failure_message;

// The difference-list key used by every selection here; in select() its list has one leading
// process entry and one trailing machine entry around the per-slot entries.
const std::string list_key = "different_settings_to_system";

// Three source slots, one array for each per-slot shape: one value per slot (filament_type), two
// per slot (retraction, flush vector), a 3 x 3 = 9 cell matrix, and lists framed by one head and
// one tail entry (1 + 3 + 1 = 5). layer_height is a scalar that selection must pass through.
json three_slot_project() {
    return json::parse(R"({
        "filament_type": ["A", "B", "C"],
        "filament_retraction_length": ["a0", "a1", "b0", "b1", "c0", "c1"],
        "flush_volumes_matrix": ["00", "01", "02", "10", "11", "12", "20", "21", "22"],
        "flush_volumes_vector": ["va", "wa", "vb", "wb", "vc", "wc"],
        "inherits_group": ["h", "A", "B", "C", "t"],
        "different_settings_to_system": ["p", "sa", "sb", "sc", "m"],
        "layer_height": "0.2"
    })");
}

// Runs select_source_slots on a copy, with the untouched project as the source, so that reads and
// writes never share one object; the layout is offset 1, trailing 1, and the scoped flag as given.
json select(const json& project, const json& request, std::uint64_t n, bool scoped = false) {
    json selected = project;
    select_source_slots(selected, project, request, n, DifferenceListLayout{list_key, 1, 1, scoped});
    return selected;
}

// Without a mode the result has n slots in request order: output 0 takes source C and output 1
// takes A. Matrix cell (i, j) comes from source cell (s_i, s_j), so with s = [2, 0] row 0 is 22,
// 20 and row 1 is 02, 00.
TEST(SelectSourceSlots, CompactSelectionMovesEveryMember) {
    const json selected = select(three_slot_project(), {{"filament_source_slots", {2u, 0u}}}, 2);
    EXPECT_EQ(selected.at("filament_type"), json({"C", "A"}));
    EXPECT_EQ(selected.at("filament_retraction_length"), json({"c0", "c1", "a0", "a1"}));
    EXPECT_EQ(selected.at("flush_volumes_matrix"), json({"22", "20", "02", "00"}));
    EXPECT_EQ(selected.at("flush_volumes_vector"), json({"vc", "wc", "va", "wa"}));
    EXPECT_EQ(selected.at("inherits_group"), json({"h", "C", "A", "t"}));
    EXPECT_EQ(selected.at(list_key), json({"p", "sc", "sa", "m"}));
    EXPECT_EQ(selected.at("layer_height"), "0.2");
}

// Preserve mode keeps all three slots and overwrites only the first n, giving the mapping [2, 0,
// 2]. The matrix then reads row 0 = 22, 20, 22; row 1 = 02, 00, 02; row 2 = 22, 20, 22.
TEST(SelectSourceSlots, PreservingSelectionOverwritesTheFirstSlots) {
    const json selected = select(three_slot_project(), {{"filament_slot_mode", "preserve"}, {"filament_source_slots", {2u, 0u}}}, 2);
    EXPECT_EQ(selected.at("filament_type"), json({"C", "A", "C"}));
    EXPECT_EQ(selected.at("filament_retraction_length"), json({"c0", "c1", "a0", "a1", "c0", "c1"}));
    EXPECT_EQ(selected.at("flush_volumes_matrix"), json({"22", "20", "22", "02", "00", "02", "22", "20", "22"}));
    EXPECT_EQ(selected.at("inherits_group"), json({"h", "C", "A", "C", "t"}));
    EXPECT_EQ(selected.at(list_key), json({"p", "sc", "sa", "sc", "m"}));
}

TEST(SelectSourceSlots, DefaultSelections) {
    // A palette larger than the source: every slot takes the PLA slot.
    const json two = json::parse(R"({"filament_type": ["PETG", "PLA"], "nozzle_temperature": ["250", "210"]})");
    // Three outputs from two source slots: every output takes source slot 1, which
    // default_source_slot below picks for ["PETG", "PLA"].
    EXPECT_EQ(select(two, json::object(), 3).at("nozzle_temperature"), json({"210", "210", "210"}));
    // With no request and n no larger than the source, output i takes source slot i.
    EXPECT_EQ(select(three_slot_project(), json::object(), 2).at("filament_type"), json({"A", "B"}));
    // A null entry falls back to the same-index slot: {2, null} gives C then B.
    EXPECT_EQ(select(three_slot_project(), {{"filament_source_slots", {2u, nullptr}}}, 2).at("filament_type"),
              json({"C", "B"}));
}

// Growing one source slot to three removes both flush-volume keys instead of copying the lone
// cell.
TEST(SelectSourceSlots, AddedSlotsLeaveTheFlushVolumesToTheDefaults) {
    json one = json::parse(R"({"filament_type": ["PLA"], "flush_volumes_matrix": ["0"],
                               "flush_volumes_vector": ["70", "70"]})");
    const json selected = select(one, json::object(), 3);
    EXPECT_EQ(selected.at("filament_type"), json({"PLA", "PLA", "PLA"}));
    EXPECT_FALSE(selected.contains("flush_volumes_matrix"));
    EXPECT_FALSE(selected.contains("flush_volumes_vector"));
    // A long matrix of a one-slot source is not first grown to 256 x 256 blocks per entry.
    one["flush_volumes_matrix"] = repeat_value("0", 100000);
    // With 100000 cells and n = 256 the key is still dropped; the test only passes in reasonable
    // time if no oversized matrix is built first.
    EXPECT_FALSE(select(one, json::object(), 256).contains("flush_volumes_matrix"));
}

// Each row pairs a bad request with its message: index 3 with only three slots; -1, 1.0 and "1"
// are not unsigned; a one-entry list or a bare number for n = 2; preserve asking for 4 of 3 slots.
TEST(SelectSourceSlots, RefusesBadSelections) {
    const json project = three_slot_project();
    const struct {
        json request;
        std::uint64_t n;
        const char* message;
    } cases[] = {
        {{{"filament_source_slots", {3u, nullptr}}}, 2, "source material slot is outside the imported project"},
        {{{"filament_source_slots", {-1, nullptr}}}, 2,
         "filament_source_slots entries must be unsigned source indices or null"},
        {{{"filament_source_slots", {1.0, nullptr}}}, 2,
         "filament_source_slots entries must be unsigned source indices or null"},
        {{{"filament_source_slots", {"1", nullptr}}}, 2,
         "filament_source_slots entries must be unsigned source indices or null"},
        {{{"filament_source_slots", {1u}}}, 2, "filament_source_slots must match the requested source material slots"},
        {{{"filament_source_slots", 1u}}, 2, "filament_source_slots must match the requested source material slots"},
        {{{"filament_slot_mode", "preserve"}}, 4,
         "preserve source material mode cannot add slots beyond the imported project"},
    };
    for (const auto& c : cases) {
        json selected = project;
        EXPECT_EQ(failure_message([&] { select_source_slots(selected, project, c.request, c.n, DifferenceListLayout{list_key, 1, 1, false}); }),
                  c.message)
            << c.request.dump();
        // A refused request must leave the target exactly as it was, with no partial selection.
        EXPECT_EQ(selected, project) << c.request.dump();
    }
    // An empty project has zero slots, so even the default slot 0 for n = 1 is out of range.
    json no_slots = json::object();
    EXPECT_EQ(failure_message([&] { select_source_slots(no_slots, no_slots, json::object(), 1, DifferenceListLayout{list_key, 1, 1, false}); }),
              "source material slot is outside the imported project");
}

TEST(SelectSourceSlots, DifferenceListsOfOtherLengths) {
    json project = three_slot_project();
    // A one-entry difference list, with the scoped flag set, is kept as it is.
    project[list_key] = {"p;filament_type"};
    EXPECT_EQ(select(project, json::object(), 2, true).at(list_key), json({"p;filament_type"}));
    project[list_key] = {"p", "s", "m"};
    // Three entries (1 head + 1 slot + 1 tail, where three slots expect five) are kept unchanged
    // without the scoped flag.
    EXPECT_EQ(select(project, json::object(), 2, false).at(list_key), json({"p", "s", "m"}));
    // The same short list with the scoped flag set is refused.
    EXPECT_EQ(failure_message([&] { select(project, json::object(), 2, true); }),
              "source project different_settings_to_system count does not match its declared filament-slot protocol");
    // An inherits_group of only head and tail has no slot entries, so selection {2, 0} leaves it
    // unchanged.
    project["inherits_group"] = {"h", "t"};
    project[list_key] = {"p"};
    EXPECT_EQ(select(project, {{"filament_source_slots", {2u, 0u}}}, 2).at("inherits_group"), json({"h", "t"}));
}

TEST(CompactSlotArrays, CutsToTheNamedSlots) {
    // The layout is given here as JSON rules rather than as a DifferenceListLayout.
    const json rules = {{"difference_list_key", list_key}, {"filament_slot_offset", 1}, {"trailing_entry_count", 1}};
    json project = three_slot_project();
    // Two settings ids make compaction cut the three-slot arrays to slots 0 and 1: the matrix
    // keeps its top-left 2 x 2 block and the difference list keeps head, sa, sb, tail.
    project["filament_settings_id"] = {"x", "y"};
    const json compacted = compact_slot_arrays(project, rules);
    EXPECT_EQ(compacted.at("filament_type"), json({"A", "B"}));
    EXPECT_EQ(compacted.at("flush_volumes_matrix"), json({"00", "01", "10", "11"}));
    EXPECT_EQ(compacted.at(list_key), json({"p", "sa", "sb", "m"}));
    project["filament_settings_id"] = {"x", "y", "z"};
    // Three ids match the slot count, so the result equals the input.
    EXPECT_EQ(compact_slot_arrays(project, rules), project);
}

TEST(CompactSlotArrays, RefusesSlotNumbersThatAreNotSmallCounts) {
    json project = three_slot_project();
    project["filament_settings_id"] = {"x"};
    // -1, 1.5 and "1" each fail the integer check.
    for (const json& offset : {json(-1), json(1.5), json("1")}) {
        const json rules = {{"difference_list_key", list_key}, {"filament_slot_offset", offset}, {"trailing_entry_count", 1}};
        EXPECT_EQ(failure_message([&] { compact_slot_arrays(project, rules); }),
                  "filament snapshot entry counts must be non-negative integers")
            << offset.dump();
    }
    // 257 is an integer but passes the 256 cap, so the message names the field path instead.
    const json rules = {{"difference_list_key", list_key}, {"filament_slot_offset", 257}, {"trailing_entry_count", 1}};
    EXPECT_EQ(failure_message([&] { compact_slot_arrays(project, rules); }),
              "package_dialect.filament_snapshot.filament_slot_offset must be a non-negative integer of at most 256");
}

TEST(SlotArrays, DefaultSlotAndSlotCount) {
    // ["PETG", "PLA"] gives slot 1, the PLA slot.
    EXPECT_EQ(default_source_slot(json::parse(R"({"filament_type": ["PETG", "PLA"]})")), 1u);
    EXPECT_EQ(default_source_slot(json::parse(R"({"filament_type": ["PETG", "PETG"], "filament_settings_id": ["a", "b"]})")), 0u);
    // "PLA Matte" at index 2 is picked as well.
    EXPECT_EQ(default_source_slot(json::parse(R"({"filament_type": ["PETG", "ABS", "PLA Matte"]})")), 2u);
    // ["PETG", "ABS"] has no PLA entry, yet slot 1 is expected, while the PETG pair with settings
    // ids on the line above gives 0.
    EXPECT_EQ(default_source_slot(json::parse(R"({"filament_type": ["PETG", "ABS"]})")), 1u);
    // An empty project gives slot 0.
    EXPECT_EQ(default_source_slot(json::object()), 0u);
    // Expects 3, which is neither the shortest array (1) nor the longest (4).
    EXPECT_EQ(project_slot_count(json::parse(R"({"filament_vendor": ["a", "b", "c"], "filament_type": ["x"], "filament_colour": [1, 2, 3, 4]})")), 3u);
}

}  // namespace
}  // namespace zorvik
