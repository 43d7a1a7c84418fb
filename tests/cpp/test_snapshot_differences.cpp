// Keeping the filament snapshot difference list: process, slot and machine entries.
#include <string>

#include <gtest/gtest.h>

#include "failure_message.hpp"
#include "project_settings/snapshot_differences.hpp"
#include "project_settings/snapshot_format.hpp"

namespace zorvik {
namespace {

using test::failure_message;

// Snapshot rules: list "diff" with one process entry, then one entry per slot, then one machine
// entry; the singleton flag, and the keys that the cut-retraction step changes.
json snapshot(bool singleton = false) {
    return {{"difference_list_key", "diff"},
            {"filament_slot_offset", 1u},
            {"trailing_entry_count", 1u},
            {"merged_difference_list_singleton", singleton},
            {"cut_retraction_filament_keys", {"f_cut"}},
            {"cut_retraction_machine_keys", {"m_cut", "m_zero", "m_text"}}};
}

// The update functions take the whole dialect and find these rules under filament_snapshot.
json dialect(bool singleton = false) { return {{"filament_snapshot", snapshot(singleton)}}; }

// The one message every layout-length check in these tests expects.
const std::string layout_mismatch = "filament snapshot difference-list entry count does not match the slot layout";

TEST(UpdateSnapshotDifferenceList, AddsAppliedKeysToTheProcessEntry) {
    // "c;; a" plus {b, a, b} becomes " a;a;b;c": entries split on ';', empty pieces dropped,
    // repeats merged and the rest sorted. " a" is not trimmed and sorts first, because a space
    // orders before letters.
    json project = {{"diff", {"c;; a", "", "", ""}}};
    update_snapshot_difference_list(project, dialect(), 2, {"b", "a", "b"}, false);
    EXPECT_EQ(project.at("diff"), json::parse(R"([" a;a;b;c", "", "", ""])"));
    json absent = json::object();
    // An absent list for one slot is created with 1 + 1 + 1 = 3 entries, and "k" goes in the
    // process entry.
    update_snapshot_difference_list(absent, dialect(), 1, {"k"}, false);
    EXPECT_EQ(absent.at("diff"), json::parse(R"(["k", "", ""])"));
    json untouched = {{"diff", "not checked"}};
    // A dialect without filament_snapshot leaves the value untouched, even though it is not an
    // array.
    update_snapshot_difference_list(untouched, json::object(), 1, {}, false);
    EXPECT_EQ(untouched.at("diff"), "not checked");
}

TEST(UpdateSnapshotDifferenceList, AcceptsASingleMergedEntryWhereAllowed) {
    // With the singleton flag in the dialect and the last argument true, a one-entry list is
    // accepted and "k" is added to that entry.
    json merged = {{"diff", {"a"}}};
    update_snapshot_difference_list(merged, dialect(true), 4, {"k"}, true);
    EXPECT_EQ(merged.at("diff"), json::parse(R"(["a;k"])"));
    // Two entries fit neither the merged form nor the 1 + 4 + 1 layout.
    json pair = {{"diff", {"a", ""}}};
    EXPECT_EQ(failure_message([&] { update_snapshot_difference_list(pair, dialect(true), 4, {"k"}, true); }),
              layout_mismatch);
    // Without the singleton flag even the single entry is refused.
    EXPECT_EQ(failure_message([&] { update_snapshot_difference_list(merged, dialect(false), 4, {"k"}, true); }),
              layout_mismatch);
    // Offset 0, trailing 0 and zero slots expect an empty list, yet that list is still refused
    // with the layout message.
    json empty_layout = {{"diff", json::array()}};
    json no_frame = {{"filament_snapshot", {{"difference_list_key", "diff"}, {"filament_slot_offset", 0u},
                                            {"trailing_entry_count", 0u}}}};
    EXPECT_EQ(failure_message([&] { update_snapshot_difference_list(empty_layout, no_frame, 0, {"k"}, false); }),
              layout_mismatch);
}

TEST(EnsureSnapshotDifferenceList, CreatesOrChecksTheList) {
    const json target = {{"package_dialect", dialect(true)}};
    json project = json::object();
    // The rules come from the target's package_dialect; an absent list for two slots becomes 1 + 2
    // + 1 = 4 empty entries.
    ensure_snapshot_difference_list(project, target, 2, false);
    EXPECT_EQ(project.at("diff"), json::parse(R"(["", "", "", ""])"));
    json single = {{"diff", {"a"}}};
    // A one-entry list is accepted unchanged only when the last argument is true.
    ensure_snapshot_difference_list(single, target, 2, true);
    EXPECT_EQ(single.at("diff"), json::parse(R"(["a"])"));
    EXPECT_EQ(failure_message([&] { ensure_snapshot_difference_list(single, target, 2, false); }), layout_mismatch);
    json text = {{"diff", "a"}};
    // A text value is refused with a message that names project.diff.
    EXPECT_EQ(failure_message([&] { ensure_snapshot_difference_list(text, target, 2, false); }),
              "project.diff must be an array");
    EXPECT_EQ(failure_message([&] { ensure_snapshot_difference_list(project, json::object(), 2, false); }),
              "target data is missing required field 'package_dialect'");
}

TEST(MachineDifferenceKey, AddsToTheFirstTailEntry) {
    // The machine entry sits at offset + slot count = 1 + 1 = 2; "b;a" plus "c" is stored sorted
    // as "a;b;c".
    json project = {{"diff", {"p", "s", "b;a", "t"}}};
    add_machine_difference_key(project, snapshot(), 1, "c");
    EXPECT_EQ(project.at("diff"), json::parse(R"(["p", "s", "a;b;c", "t"])"));
    json no_tail = {{"difference_list_key", "diff"}, {"filament_slot_offset", 1u}, {"trailing_entry_count", 0u}};
    // With no trailing entry there is nowhere to record a machine key.
    EXPECT_EQ(failure_message([&] { add_machine_difference_key(project, no_tail, 1, "c"); }),
              "filament snapshot has no machine entry for the requested machine override");
    // Three slots put the machine entry at index 4 of a four-entry list, so json throws
    // out_of_range.
    EXPECT_THROW(add_machine_difference_key(project, snapshot(), 3, "c"), json::out_of_range);
}

TEST(CutRetraction, SetsNilPerSlotAndZeroPerMachineValue) {
    // f_cut holds one value per slot; m_cut and m_zero are one-value machine arrays; m_text is
    // plain text.
    json project = {{"diff", {"", "", "", ""}}, {"f_cut", {"1", "1"}}, {"m_cut", {"1.5"}}, {"m_zero", {"0"}},
                    {"m_text", "1"}};
    AppliedKeyList applied;
    // Each slot's f_cut becomes "nil" and is recorded in slot entries 1 and 2. m_cut becomes "0"
    // and is recorded in the machine entry. m_zero is already "0" and is not recorded; m_text, not
    // being an array, is left alone.
    apply_cut_retraction_disable(project, dialect(), 2, applied);
    EXPECT_EQ(project.at("f_cut"), json::parse(R"(["nil", "nil"])"));
    EXPECT_EQ(project.at("m_cut"), json::parse(R"(["0"])"));
    EXPECT_EQ(project.at("m_text"), "1");
    EXPECT_EQ(project.at("diff"), json::parse(R"(["", "f_cut", "f_cut", "m_cut"])"));
    EXPECT_EQ(applied, AppliedKeyList{"f_cut"});
    // A second run adds no second f_cut to the applied list.
    apply_cut_retraction_disable(project, dialect(), 2, applied);
    EXPECT_EQ(applied, AppliedKeyList{"f_cut"});
    json without_list = {{"f_cut", {"1"}}};
    // Without a difference list the call throws and f_cut keeps its value, so nothing is written
    // before the list is found.
    EXPECT_THROW(apply_cut_retraction_disable(without_list, dialect(), 1, applied), json::out_of_range);
    EXPECT_EQ(without_list.at("f_cut"), json::parse(R"(["1"])"));
}

TEST(SnapshotColours, RecordsTheRequestColoursPerSlot) {
    json project = {{"diff", {"", "b", "", ""}}};
    // A colour key is recorded in a slot's entry only where the request has a value for that slot:
    // slot 0 gets both keys after its "b", slot 1 only the multi-colour key.
    apply_snapshot_colours(project, json::parse(R"({"filament_colour": ["#1"], "filament_multi_colour": ["#1", "#2"]})"),
                           dialect());
    EXPECT_EQ(project.at("diff"), json::parse(R"(["", "b;filament_colour;filament_multi_colour", "filament_multi_colour", ""])"));
}

TEST(DefaultFilamentProfile, FollowsTheFirstSlot) {
    const struct {
        json old_value;
        json expected;
        bool recorded;
    } cases[] = {
        {nullptr, json::parse(R"(["A"])"), true},
        {"A", "A", false},
        {"Z", "A", true},
        {json::parse(R"(["Z", "Y"])"), json::parse(R"(["A", "Y"])"), true},
        {json::array(), json::parse(R"(["A"])"), true},
        {5, json::parse(R"(["A"])"), true},
    };
    for (const auto& c : cases) {
        json project = {{"diff", {"", "", "", ""}}, {"filament_settings_id", {"A", "B"}}};
        if (!c.old_value.is_null()) project["default_filament_profile"] = c.old_value;
        apply_snapshot_default_filament_profile(project, dialect(), 2);
        EXPECT_EQ(project.at("default_filament_profile"), c.expected) << c.old_value.dump();
        // Index 3 is the machine entry for two slots (1 + 2).
        EXPECT_EQ(project.at("diff").at(3), c.recorded ? "default_filament_profile" : "") << c.old_value.dump();
    }
    json no_identity = {{"filament_settings_id", json::array()}};
    // No settings ids for zero slots throws, because there is no first id to read.
    EXPECT_THROW(apply_snapshot_default_filament_profile(no_identity, dialect(), 0), json::out_of_range);
}

TEST(RefreshFilamentIdentity, TakesTheFirstExplicitSlot) {
    SlotPlan plan;
    plan.output_slot_count = 3;
    // Only output slot 2 is set explicitly; the profile takes that output slot's settings id, C,
    // not the id at its source index 0.
    plan.source_slots = {std::nullopt, std::nullopt, 0u};
    json project = {{"diff", {"", "", "", "", ""}}, {"filament_settings_id", {"A", "B", "C"}},
                    {"default_filament_profile", {"A"}}};
    refresh_snapshot_filament_identity(project, dialect(), plan);
    EXPECT_EQ(project.at("default_filament_profile"), json::parse(R"(["C"])"));
    // The change is recorded at index 4, the machine entry for three slots (1 + 3).
    EXPECT_EQ(project.at("diff").at(4), "default_filament_profile");
    json empty_text = {{"filament_settings_id", {"A", "B", "C"}}, {"default_filament_profile", ""}};
    // An empty text profile is left as "".
    refresh_snapshot_filament_identity(empty_text, dialect(), plan);
    EXPECT_EQ(empty_text.at("default_filament_profile"), "");
    plan.source_slots = {std::nullopt, std::nullopt, std::nullopt};
    // With no explicit slot the profile keeps its last value.
    refresh_snapshot_filament_identity(project, dialect(), plan);
    EXPECT_EQ(project.at("default_filament_profile"), json::parse(R"(["C"])"));
}

TEST(DifferenceListFrame, NeverWrapsRoundAShortList) {
    json to = json::parse(R"(["", "", "", ""])");
    // Only the frame is copied: head p goes to index 0 and tail m to the last index 3; the slot
    // entries of the destination stay empty.
    copy_difference_list_frame(json::parse(R"(["p", "s", "m"])"), to, DifferenceListLayout{"diff", 1, 1, false});
    EXPECT_EQ(to, json::parse(R"(["p", "", "", "m"])"));
    json short_list = json::parse(R"(["a"])");
    // A one-entry destination cannot hold 0 + 2 frame entries, so it is refused and left
    // unchanged.
    EXPECT_EQ(failure_message([&] { copy_difference_list_frame(json::parse(R"(["p", "s", "m"])"), short_list, DifferenceListLayout{"diff", 0, 2, false}); }),
              layout_mismatch);
    EXPECT_EQ(short_list, json::parse(R"(["a"])"));
    // A head of 2 read from a one-entry source throws json::out_of_range.
    EXPECT_THROW(copy_difference_list_frame(json::parse(R"(["p"])"), to, DifferenceListLayout{"diff", 2, 0, false}), json::out_of_range);
}

TEST(DifferenceListLayout, RefusesCountsThatAreNotSmallUnsignedIntegers) {
    // -1, 1.0 and "1" each fail the integer check.
    for (const json& count : {json(-1), json(1.0), json("1")}) {
        const json bad = {{"difference_list_key", "diff"}, {"filament_slot_offset", count}, {"trailing_entry_count", 1u}};
        EXPECT_EQ(failure_message([&] { read_difference_list_layout(bad); }),
                  "filament snapshot entry counts must be non-negative integers");
    }
    // 257 is over the cap, and the message names the trailing field.
    const json huge = {{"difference_list_key", "diff"}, {"filament_slot_offset", 1u}, {"trailing_entry_count", 257u}};
    EXPECT_EQ(failure_message([&] { read_difference_list_layout(huge); }),
              "package_dialect.filament_snapshot.trailing_entry_count must be a non-negative integer of at most 256");
}

}  // namespace
}  // namespace zorvik
