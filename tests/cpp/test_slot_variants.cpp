// Extruder variants reduced to one value per slot, and the flush volume between two output slots
// that take one source slot.
#include <gtest/gtest.h>

#include "failure_message.hpp"
#include "slots/slots.hpp"

namespace zorvik {
namespace {

using test::failure_message;

// Two slots named by settings id, each with two variant values in nozzle_temperature (4 entries)
// and in flush_volumes_vector; the caller supplies filament_self_index, which maps each value to
// its slot.
json two_slot_project(json self_index) {
    return {{"filament_settings_id", {"a", "b"}},
            {"filament_self_index", std::move(self_index)},
            {"nozzle_temperature", {"a0", "a1", "b0", "b1"}},
            {"flush_volumes_vector", {"1", "2", "3", "4"}}};
}

// Self-index 1, 1, 2, 2: the first value of slot 1 is a0 and of slot 2 is b0. The self-index
// shrinks to 1, 2, while flush_volumes_vector keeps all four entries.
TEST(KeepFirstVariantPerSlot, KeepsEachSlotsFirstValueByItsSelfIndex) {
    json project = two_slot_project({"1", "1", "2", "2"});
    keep_first_variant_per_slot(project);
    EXPECT_EQ(project.at("nozzle_temperature"), json({"a0", "b0"}));
    EXPECT_EQ(project.at("filament_self_index"), json({"1", "2"}));
    EXPECT_EQ(project.at("flush_volumes_vector"), json({"1", "2", "3", "4"}));

    // With 1, 2, 2, 2 slot 2 first appears at position 1, so it keeps a1 rather than b0.
    project = two_slot_project({"1", "2", "2", "2"});
    keep_first_variant_per_slot(project);
    EXPECT_EQ(project.at("nozzle_temperature"), json({"a0", "a1"}));
}

TEST(KeepFirstVariantPerSlot, LeavesSelfIndexesThatDoNotNameEverySlotInOrder) {
    // Each of these leaves the project unchanged: slot 2 skipped, slots out of order, only slot 1,
    // a non-number "x", an integer 2 instead of text, and two indexes for four values.
    for (const json& self_index : {json({"1", "1", "3", "3"}), json({"2", "2", "1", "1"}), json({"1", "1", "1", "1"}),
                                   json({"1", "1", "2", "x"}), json({"1", "1", 2, "2"}), json({"1", "2"})}) {
        json project = two_slot_project(self_index);
        const json before = project;
        keep_first_variant_per_slot(project);
        EXPECT_EQ(project, before) << self_index.dump();
    }
}

TEST(ReadsSlotVariants, NeedsASlotIndexRuleOnFilamentSelfIndex) {
    // Builds one array rule on filament_self_index; only the selection "slot_index" turns variant
    // reading on.
    const auto rules = [](const char* selection) {
        return json{{"array_rules", {{{"selection", selection}, {"keys", {"filament_self_index"}}}}}};
    };
    EXPECT_TRUE(reads_slot_variants(rules("slot_index")));
    EXPECT_FALSE(reads_slot_variants(rules("default_or_group")));
    EXPECT_FALSE(reads_slot_variants(json::object()));
}

TEST(DefaultFlushCell, SumsTheTargetsLoadAndUnloadVolumes) {
    // Text "100" and number 40 are both read and summed to 140, which is returned as the text
    // "140.0".
    EXPECT_EQ(default_flush_cell(json::parse(R"({"flush_volume_defaults": {"load_unload_volumes": ["100", 40]}})")),
              "140.0");
    // Missing defaults, or a load/unload list of one entry, give null.
    EXPECT_TRUE(default_flush_cell(json::object()).is_null());
    EXPECT_TRUE(default_flush_cell(json::parse(R"({"flush_volume_defaults": {"load_unload_volumes": ["1"]}})")).is_null());
}

TEST(DifferenceListLayout, ReadsZeroCountsAndTheScope) {
    // Zero offset and zero trailing count are accepted, along with the scope flag.
    const DifferenceListLayout layout = read_difference_list_layout(
        {{"difference_list_key", "diff"}, {"filament_slot_offset", 0}, {"trailing_entry_count", 0},
         {"scoped_difference_entries", true}});
    EXPECT_EQ(layout.key, "diff");
    EXPECT_EQ(layout.offset + layout.trailing, 0u);
    EXPECT_TRUE(layout.scoped);
    // The key is required; the error names it.
    EXPECT_EQ(failure_message([] { read_difference_list_layout({{"filament_slot_offset", 0}}); }),
              "filament snapshot is missing required field 'difference_list_key'");
}

}  // namespace
}  // namespace zorvik
