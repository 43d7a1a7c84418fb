// The filament slot plan of a request and the square matrix projections.
#include <string>

#include <gtest/gtest.h>

#include "common/project_settings_error.hpp"
#include "failure_message.hpp"
#include "project_settings/slot_plan.hpp"
#include "slots/projection.hpp"
#include "slots/slots.hpp"

namespace zorvik {
namespace {

using test::failure_message;

// Plans the slots for a request given as JSON text against the given number of source filament
// slots.
SlotPlan plan(const char* request, std::uint64_t sources) { return plan_filament_slots(json::parse(request), sources); }

// A preserve plan keeps one output slot per source slot, and none of them is mapped explicitly.
TEST(SlotPlan, ReadsPreserveAndCompactRequests) {
    const SlotPlan preserve = plan("{}", 4);
    EXPECT_FALSE(preserve.compact);
    EXPECT_EQ(preserve.output_slot_count, 4u);
    EXPECT_EQ(preserve.source_slots.size(), 4u);
    EXPECT_FALSE(has_explicit_source_slot(preserve));

    // A compact plan takes its output count from filament_colour (3) while it keeps the source
    // count (4).
    const SlotPlan compact = plan(R"({"filament_slot_mode": "compact", "filament_colour": ["#1", "#2", "#3"],
                                      "default_filament_source_slot": 1, "disable_cut_retraction": true})", 4);
    EXPECT_TRUE(compact.compact);
    EXPECT_TRUE(compact.disable_cut_retraction);
    EXPECT_EQ(compact.source_slot_count, 4u);
    EXPECT_EQ(compact.output_slot_count, 3u);
    EXPECT_EQ(compact.default_source_slot, 1u);

    // In preserve mode the output count stays at the three source slots even though there are two
    // colours. A null mapping and unlisted slots are both empty.
    const SlotPlan mapped = plan(R"({"filament_colour": ["#1", "#2"], "filament_source_slots": [null, 2]})", 3);
    EXPECT_EQ(mapped.output_slot_count, 3u);
    EXPECT_FALSE(mapped.source_slots[0]);
    EXPECT_EQ(mapped.source_slots[1], 2u);
    EXPECT_FALSE(mapped.source_slots[2]);
    EXPECT_TRUE(has_explicit_source_slot(mapped));

    EXPECT_FALSE(plan(R"({"disable_cut_retraction": false})", 2).disable_cut_retraction);
    // Three colours against two source slots still give two output slots, because the source count
    // decides in preserve mode.
    EXPECT_EQ(plan(R"({"filament_colour": ["#1", "#2", "#3"]})", 2).output_slot_count, 2u);
}

// Every request here is planned against two source slots, so slot 2 is out of range. Negative,
// fractional and text slot numbers are refused as well. filament_source_slots needs matching
// filament_colour slots and must be an array.
TEST(SlotPlan, RefusesRequestsThatNameNoSourceSlot) {
    const std::string unsigned_slot = " must be an unsigned source slot less than the source filament count";
    const std::string unmatched = "request.filament_source_slots must match the nonempty filament_colour slots";
    const struct {
        const char* request;
        std::string message;
    } cases[] = {
        {R"({"filament_slot_mode": "auto"})", "request.filament_slot_mode must be preserve or compact"},
        {R"({"filament_slot_mode": ""})", "request.filament_slot_mode must be non-empty text"},
        {R"({"filament_slot_mode": "compact"})", "compact request.filament_colour must contain at least one slot"},
        {R"({"filament_slot_mode": "compact", "filament_colour": ["#1"]})",
         "compact request is missing required field 'default_filament_source_slot'"},
        {R"({"filament_slot_mode": "compact", "filament_colour": ["#1"], "default_filament_source_slot": 0,
             "filament_multi_colour": ["#1", "#2"]})",
         "compact request.filament_multi_colour must match filament_colour slots"},
        {R"({"filament_colour": ["#1", ""]})", "request.filament_colour must contain text values"},
        {R"({"default_filament_source_slot": 2})", "request.default_filament_source_slot" + unsigned_slot},
        {R"({"default_filament_source_slot": -1})", "request.default_filament_source_slot" + unsigned_slot},
        {R"({"default_filament_source_slot": 1.0})", "request.default_filament_source_slot" + unsigned_slot},
        {R"({"default_filament_source_slot": "1"})", "request.default_filament_source_slot" + unsigned_slot},
        {R"({"filament_source_slots": [0]})", unmatched},
        {R"({"filament_colour": ["#1", "#2", "#3"], "filament_source_slots": [0, 1, 1]})", unmatched},
        {R"({"filament_colour": ["#1"], "filament_source_slots": [0, 1]})", unmatched},
        {R"({"filament_colour": ["#1"], "filament_source_slots": {"0": 1}})", unmatched},
        {R"({"filament_colour": ["#1", "#2"], "filament_source_slots": [0, 2]})",
         "request.filament_source_slots[1]" + unsigned_slot},
        {R"({"disable_cut_retraction": 1})", "request.disable_cut_retraction must be a boolean"},
        {R"({"disable_cut_retraction": true})", "request.disable_cut_retraction requires compact filament_slot_mode"},
    };
    for (const auto& c : cases) EXPECT_EQ(failure_message([&] { plan(c.request, 2); }), c.message) << c.request;
}

// 256 colours are accepted and 257 are refused.
TEST(SlotPlan, CapsTheCompactPaletteAt256Slots) {
    json request = {{"filament_slot_mode", "compact"}, {"default_filament_source_slot", 0u}};
    request["filament_colour"] = json::array_t(256, "#FFFFFF");
    EXPECT_EQ(plan_filament_slots(request, 1).output_slot_count, 256u);
    request["filament_colour"].push_back("#FFFFFF");
    EXPECT_EQ(failure_message([&] { plan_filament_slots(request, 1); }),
              "request.filament_colour must not hold more than 256 slots");
}

// Projecting with slots {2, 0} picks rows and columns 2 and 0: 8, 6, 2, 0. Truncating to 2 keeps
// each block's top-left 2x2. Input shorter than one whole block, a count of 0, or a block of 2^33
// (whose square does not fit in 64 bits) gives an empty array.
TEST(SquareMatrix, ProjectsEveryWholeBlock) {
    const json three = json::parse(R"([0, 1, 2, 3, 4, 5, 6, 7, 8])");
    EXPECT_EQ(project_square_matrix(three, 3, {2, 0}), json::parse("[8, 6, 2, 0]"));
    EXPECT_EQ(truncate_square_matrix(three, 3, 2), json::parse("[0, 1, 3, 4]"));
    json two_blocks = three;
    // The 19 entries hold two whole blocks of nine. The second block yields 9, 10, 12, 13.
    for (int i = 9; i < 19; ++i) two_blocks.push_back(i);  // a remainder of one entry is ignored
    EXPECT_EQ(truncate_square_matrix(two_blocks, 3, 2), json::parse("[0, 1, 3, 4, 9, 10, 12, 13]"));
    EXPECT_EQ(truncate_square_matrix(json::parse("[1, 2, 3]"), 2, 1), json::array());
    EXPECT_EQ(truncate_square_matrix(three, 3, 0), json::array());
    EXPECT_EQ(truncate_square_matrix(json::array({1}), 1ull << 33, 1), json::array());
}

// A block size of zero is refused before the slot count is checked, even when truncating to ~0
// slots.
TEST(SquareMatrix, RefusesAnEmptyBlockAndIndexesOutsideIt) {
    const json three = json::parse(R"([0, 1, 2, 3, 4, 5, 6, 7, 8])");
    EXPECT_EQ(failure_message([&] { project_square_matrix(three, 0, {}); }),
              "filament matrix block size must be at least one slot");
    EXPECT_EQ(failure_message([&] { truncate_square_matrix(three, 0, ~0ull); }),
              "filament matrix block size must be at least one slot");
    EXPECT_EQ(failure_message([&] { project_square_matrix(three, 3, {0, 3}); }),
              "filament matrix slot 3 is outside its block of 3 slots");
    EXPECT_EQ(failure_message([&] { truncate_square_matrix(three, 3, ~0ull); }),
              "filament matrix slot 3 is outside its block of 3 slots");
}

// With two slots, "a" has four entries and keeps 1 and 3. "b" with three entries, "d" with two and
// the non-array "c" are left alone, and listed keys that are missing or empty are skipped.
TEST(FirstVariantPerSlot, KeepsTheFirstOfTwoVariants) {
    json project = json::parse(R"({"a": ["1", "2", "3", "4"], "b": ["1", "2", "3"], "c": "x", "d": ["1", "2"]})");
    const json machine = json::parse(R"({"first_variant_per_slot_keys": ["a", "b", "c", "d", "missing", ""]})");
    apply_first_variant_per_slot(project, machine, 2);
    EXPECT_EQ(project, json::parse(R"({"a": ["1", "3"], "b": ["1", "2", "3"], "c": "x", "d": ["1", "2"]})"));
    // A machine value that is not an object changes nothing.
    apply_first_variant_per_slot(project, json::array(), 1);
    EXPECT_EQ(project.at("d"), json::parse(R"(["1", "2"])"));
    EXPECT_EQ(failure_message([&] {
                  apply_first_variant_per_slot(project, json::parse(R"({"first_variant_per_slot_keys": "a"})"), 1);
              }),
              "machine.first_variant_per_slot_keys must be an array");
}

}  // namespace
}  // namespace zorvik
