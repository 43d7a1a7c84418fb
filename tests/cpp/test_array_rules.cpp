// The filament array rules: group counts, per-slot selection and the projected difference list.
#include <string>

#include <gtest/gtest.h>

#include "failure_message.hpp"
#include "project_settings/array_rules.hpp"

namespace zorvik {
namespace {

using test::failure_message;

// Every output slot starts with no explicit source slot, so a test sets source_slots entries only
// where it wants an override.
SlotPlan make_plan(bool compact, std::uint64_t sources, std::uint64_t outputs, std::uint64_t default_slot = 0) {
    SlotPlan plan;
    plan.compact = compact;
    plan.source_slot_count = sources;
    plan.output_slot_count = outputs;
    plan.default_source_slot = default_slot;
    plan.source_slots.assign(outputs, std::nullopt);
    return plan;
}

json rule(const char* selection, std::uint64_t group_size, bool source_override, json keys) {
    return {{"selection", selection}, {"group_size", group_size}, {"material_source_override", source_override},
            {"keys", std::move(keys)}};
}

// With a slot offset of 1 and one trailing entry, the difference list for n output slots has n + 2
// entries; for 2 slots that is one leading, two slot and one trailing entry.
json dialect(json rules) {
    return {{"filament_snapshot", {{"difference_list_key", "diff"}, {"filament_slot_offset", 1u},
                                   {"trailing_entry_count", 1u}, {"array_rules", std::move(rules)}}}};
}

// Names filament_settings_id, which apply_filament_array_rules needs some rule to select, as
// RefusesRulesThatSelectNoIdentity shows.
json identity_rule() { return rule("default_or_group", 1, true, {"filament_settings_id"}); }

TEST(FilamentArrayGroupCount, CountsValuesPerSourceSlot) {
    const SlotPlan preserve = make_plan(false, 2, 2);
    const json two = json::array({"a", "b"}), four = json::array({1, 2, 3, 4}), six = json::array({1, 2, 3, 4, 5, 6});
    // With group size 2, two values over two slots count one group and four values count two. Six
    // values give three groups, which passes only when the fourth argument is true.
    EXPECT_EQ(filament_array_group_count(two, preserve, 2, false, "k"), 1u);
    EXPECT_EQ(filament_array_group_count(four, preserve, 2, false, "k"), 2u);
    EXPECT_EQ(filament_array_group_count(six, preserve, 2, true, "k"), 3u);
    EXPECT_EQ(failure_message([&] { filament_array_group_count(six, preserve, 2, false, "k"); }),
              "project.k does not match its declared filament array shape");
    // In compact mode the values are counted against the three output slots, not the two source
    // slots, so three values give one group.
    EXPECT_EQ(filament_array_group_count(json::array({1, 2, 3}), make_plan(true, 2, 3), 2, false, "k"), 1u);
    // A group size whose product with the slot count wraps round to the array length is no match.
    EXPECT_EQ(failure_message([&] {
                  // 6148914691236517206 times 3 is 2^64 + 2, which wraps to the array length 2 and
                  // is still refused.
                  filament_array_group_count(two, make_plan(false, 3, 3), 6148914691236517206ull, false, "k");
              }),
              "project.k does not match its declared filament array shape");
}

// Default slot 2 fills both compact output slots with the third source values, C and 3, and the
// difference list holds 2 + 2 empty entries.
TEST(FilamentArrayRules, CompactDefaultSelectionRepeatsTheDefaultSlot) {
    json project = {{"filament_settings_id", {"A", "B", "C"}}, {"t", {"1", "2", "3"}}};
    AppliedKeyList applied;
    apply_filament_array_rules(project, json::object(), dialect({identity_rule(), rule("default", 1, false, {"t"})}),
                               json::object(), make_plan(true, 3, 2, 2), applied);
    EXPECT_EQ(project.at("t"), json::parse(R"(["3", "3"])"));
    EXPECT_EQ(project.at("filament_settings_id"), json::parse(R"(["C", "C"])"));
    EXPECT_EQ(applied, (AppliedKeyList{"filament_settings_id", "t"}));
    EXPECT_EQ(project.at("diff"), json::parse(R"(["", "", "", ""])"));
}

// Each case exercises one selection mode. group copies both values per slot, and
// first_variant_per_slot_keys keeps only the first of each group. default repeats slot 0's first
// value unless compact_default_group_keys keeps its whole group. slot_index writes the 1-based
// slot number for each group value.
TEST(FilamentArrayRules, GroupedArraysKeepTheirGroupOrOneValue) {
    const json source = {{"filament_settings_id", {"A", "B"}}, {"g", {"a0", "a1", "b0", "b1"}}};
    const struct {
        const char* selection;
        json machine;
        json expected;
    } cases[] = {
        {"group", json::object(), {"a0", "a1", "b0", "b1"}},
        {"group", json::parse(R"({"first_variant_per_slot_keys": ["g"]})"), {"a0", "b0"}},
        {"default", json::object(), {"a0", "a0"}},
        {"default", json::parse(R"({"compact_default_group_keys": ["g"]})"), {"a0", "a1", "a0", "a1"}},
        {"slot_index", json::object(), {"1", "1", "2", "2"}},
    };
    for (const auto& c : cases) {
        json project = source;
        AppliedKeyList applied;
        apply_filament_array_rules(project, json::object(), dialect({identity_rule(), rule(c.selection, 2, false, {"g"})}),
                                   c.machine, make_plan(true, 2, 2), applied);
        EXPECT_EQ(project.at("g"), c.expected) << c.selection << " " << c.machine.dump();
    }
}

// Nine values form a 3 by 3 matrix over three source slots, and two output slots keep its top-left
// 2 by 2 block, indices 0, 1, 3 and 4. With group size 2, the eighteen values are two such blocks,
// the second offset by 9. Ten values fit no such layout and are refused.
TEST(FilamentArrayRules, ProjectsMatricesInCompactMode) {
    json nine = json::array(), eighteen = json::array();
    for (int i = 0; i < 18; ++i) {
        if (i < 9) nine.push_back(i);
        eighteen.push_back(i);
    }
    const struct {
        json matrix;
        std::uint64_t group_size;
        json expected;
    } cases[] = {
        {nine, 1, json::parse("[0, 1, 3, 4]")},
        {eighteen, 2, json::parse("[0, 1, 3, 4, 9, 10, 12, 13]")},
    };
    for (const auto& c : cases) {
        json project = {{"filament_settings_id", {"A", "B", "C"}}, {"m", c.matrix}};
        AppliedKeyList applied;
        apply_filament_array_rules(project, json::object(),
                                   dialect({identity_rule(), rule("matrix", c.group_size, false, {"m"})}),
                                   json::object(), make_plan(true, 3, 2), applied);
        EXPECT_EQ(project.at("m"), c.expected);
    }
    json project = {{"filament_settings_id", {"A", "B", "C"}}, {"m", json::array_t(10, 0)}};
    AppliedKeyList applied;
    EXPECT_EQ(failure_message([&] {
                  apply_filament_array_rules(project, json::object(),
                                             dialect({identity_rule(), rule("matrix", 1, false, {"m"})}),
                                             json::object(), make_plan(true, 3, 2), applied);
              }),
              "project.m does not match its declared filament matrix shape");
}

// Source slot 1 for output slot 0 moves the keys of the rule with material_source_override, so
// filament_settings_id and t take B and 2. i falls under a rule without the override and keeps x.
TEST(FilamentArrayRules, ExplicitSourceSlotsTakeTheirMaterial) {
    json project = {{"filament_settings_id", {"A", "B", "C"}}, {"t", {"1", "2", "3"}}, {"i", {"x", "y", "z"}},
                    {"diff", {"p", "", "t;i", "", "m"}}};
    SlotPlan plan = make_plan(false, 3, 3);
    plan.source_slots[0] = 1;
    AppliedKeyList applied;
    apply_filament_array_rules(project, json::object(),
                               dialect({rule("default_or_group", 1, true, {"filament_settings_id", "t"}),
                                        rule("default", 1, false, {"i"})}),
                               json::object(), plan, applied);
    EXPECT_EQ(project.at("filament_settings_id"), json::parse(R"(["B", "B", "C"])"));
    EXPECT_EQ(project.at("t"), json::parse(R"(["2", "2", "3"])"));
    EXPECT_EQ(project.at("i"), json::parse(R"(["x", "y", "z"])"));
    // Slot 0 takes t from source slot 1 but i stays its own, so only t travels with its values.
    EXPECT_EQ(project.at("diff"), json::parse(R"(["p", "t", "t;i", "", "m"])"));
}

// A rule selecting only t fails even with the override set, and a matrix rule naming
// filament_settings_id is refused too. The optional last argument names the target in the message.
TEST(FilamentArrayRules, RefusesRulesThatSelectNoIdentity) {
    json project = {{"filament_settings_id", {"A", "B"}}, {"t", {"1", "2"}}};
    AppliedKeyList applied;
    EXPECT_EQ(failure_message([&] {
                  apply_filament_array_rules(project, json::object(), dialect({rule("default", 1, true, {"t"})}),
                                             json::object(), make_plan(true, 2, 1), applied, "OrcaSlicer 2.4.2");
              }),
              "target data OrcaSlicer 2.4.2 has no filament array rule that selects filament_settings_id");
    EXPECT_EQ(failure_message([&] {
                  json square = {{"filament_settings_id", {"A", "B", "C", "D"}}};
                  apply_filament_array_rules(square, json::object(),
                                             dialect({rule("matrix", 1, true, {"filament_settings_id"})}),
                                             json::object(), make_plan(true, 2, 1), applied);
              }),
              "target data has no filament array rule that selects filament_settings_id");
}

// slot_index writes 1, 2 and 3 for the three compact output slots, and the default rule repeats
// the single source value 1.
TEST(FilamentArrayRules, SlotIndexBeyondTheSourceComparesNothing) {
    json project = {{"filament_settings_id", {"A"}}, {"t", {"1"}}};
    AppliedKeyList applied;
    apply_filament_array_rules(
        project, json::object(),
        dialect({rule("slot_index", 1, false, {"filament_settings_id"}), rule("default", 1, true, {"t"})}),
        json::object(), make_plan(true, 1, 3), applied);
    EXPECT_EQ(project.at("filament_settings_id"), json::parse(R"(["1", "2", "3"])"));
    EXPECT_EQ(project.at("t"), json::parse(R"(["1", "1", "1"])"));
    // Output slots 1 and 2 have no source slot: their override keys count as changed.
    EXPECT_EQ(project.at("diff"), json::parse(R"(["", "", "t", "t", ""])"));
}

// The request's second colour #9 differs from the project's #2, so only output slot 1's entry
// names filament_colour. The project's colours themselves are left unchanged.
TEST(FilamentArrayRules, RequestColoursMarkOnlyDifferingSlots) {
    json project = {{"filament_settings_id", {"A", "B"}}, {"filament_colour", {"#1", "#2"}}};
    AppliedKeyList applied;
    apply_filament_array_rules(project, json::parse(R"({"filament_colour": ["#1", "#9"]})"),
                               dialect({rule("default_or_group", 1, true, {"filament_settings_id", "filament_colour"})}),
                               json::object(), make_plan(true, 2, 2, 1), applied);
    EXPECT_EQ(project.at("filament_colour"), json::parse(R"(["#1", "#2"])"));
    EXPECT_EQ(project.at("diff"), json::parse(R"(["", "", "filament_colour", ""])"));
}

// The source list reads: leading a, slot 0 b;c, slot 1 d, trailing m. Each output entry keeps a
// selected rule key only when the selected source slot lists it, and adds the slot's change set.
// For example, b from slot 0 and d from slot 1 give b;d;filament_colour, while c or b selected
// from slot 1, which lists only d, are dropped.
TEST(ProjectDifferenceList, CarriesSlotEntriesWithTheirValues) {
    const json snapshot = dialect(json::array()).at("filament_snapshot");
    const json source = {{"diff", {"a", "b;c", "d", "m"}}};
    const KeySet rule_keys{"b", "c", "d"};
    const struct {
        const char* label;
        SlotSelectionMap selections;
        json expected;
    } cases[] = {
        {"all from slot 1", {{"d", {1}}, {"c", {1}}}, json::parse(R"(["a", "d;filament_colour", "m"])")},
        {"from both slots", {{"b", {0}}, {"d", {1}}}, json::parse(R"(["a", "b;d;filament_colour", "m"])")},
        {"rule key from the other slot stays", {{"b", {1}}, {"d", {1}}},
         json::parse(R"(["a", "d;filament_colour", "m"])")},
    };
    for (const auto& c : cases) {
        json project = json::object();
        project_difference_list(project, source, snapshot, make_plan(true, 2, 1), c.selections, rule_keys,
                                {KeySet{"filament_colour"}});
        EXPECT_EQ(project.at("diff"), c.expected) << c.label;
    }
    json project = json::object();
    // x and y are named by no rule, so both slot entries carry them into the one output entry,
    // next to the selected b.
    project_difference_list(project, {{"diff", {"a", "x;b", "y", "m"}}}, snapshot, make_plan(true, 2, 1),
                            {{"b", {0}}, {"d", {1}}}, KeySet{"b"}, {KeySet{}});
    EXPECT_EQ(project.at("diff"), json::parse(R"(["a", "b;x;y", "m"])")) << "a key no rule names travels";
}

// An absent list gives five empty entries for three output slots, and an empty list gives three
// for one. A three-entry list is refused because two source slots need four, and a negative offset
// is refused.
TEST(ProjectDifferenceList, FillsAnAbsentListAndRefusesAnotherLayout) {
    const json snapshot = dialect(json::array()).at("filament_snapshot");
    json project = json::object();
    project_difference_list(project, json::object(), snapshot, make_plan(true, 2, 3), {}, {}, SlotChangeSets(3));
    EXPECT_EQ(project.at("diff"), json::parse(R"(["", "", "", "", ""])"));
    project_difference_list(project, {{"diff", json::array()}}, snapshot, make_plan(true, 2, 1), {}, {},
                            SlotChangeSets(1));
    EXPECT_EQ(project.at("diff"), json::parse(R"(["", "", ""])"));
    EXPECT_EQ(failure_message([&] {
                  project_difference_list(project, {{"diff", {"a", "b", "m"}}}, snapshot, make_plan(true, 2, 1), {},
                                          {}, SlotChangeSets(1));
              }),
              "filament snapshot difference-list entry count does not match the source slot layout");
    const json negative = {{"difference_list_key", "diff"}, {"filament_slot_offset", -1}, {"trailing_entry_count", 1u}};
    EXPECT_EQ(failure_message([&] {
                  project_difference_list(project, json::object(), negative, make_plan(true, 2, 1), {}, {},
                                          SlotChangeSets(1));
              }),
              "filament snapshot entry counts must be non-negative integers");
}

// Only one source slot exists, so slots 1 and 2 selected for k have no source entry, and their
// output entries stay empty rather than reading past s0.
TEST(ProjectDifferenceList, SelectionsBeyondTheSourceListNeverIndexIt) {
    // An aligned compact key may select output slots beyond the source slots.
    json project = json::object();
    project_difference_list(project, {{"diff", {"p", "s0", "m"}}}, dialect(json::array()).at("filament_snapshot"),
                            make_plan(true, 1, 3), {{"k", {0, 1, 2}}}, KeySet{"k"}, SlotChangeSets(3));
    EXPECT_EQ(project.at("diff"), json::parse(R"(["p", "s0", "", "", "m"])"));
}

}  // namespace
}  // namespace zorvik
