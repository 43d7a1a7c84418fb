// Whether a project key is per slot, and of what shape, from the target's rules and the fixed keys.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "slots/slots.hpp"

namespace zorvik {
namespace {

// key is the key to classify, fixed is the fixed key set to consult, and shape is the expected
// result, where nullopt means the key is not per slot.
struct KeyCase {
    std::string key;
    FixedSlotKeys fixed;
    std::optional<SlotKeyShape> shape;
};

// Rules declared in the snapshot are checked before the fixed keys, so nozzle_temperature becomes
// a matrix. A "group" selection and a non-text selection both give per_slot.
// long_retractions_when_ec is per slot only under FixedSlotKeys::all, and layer_height is never
// per slot.
TEST(ClassifySlotKey, DeclaredShapesComeBeforeTheFixedKeys) {
    const json snapshot = json::parse(R"({"array_rules": [
        {"selection": "matrix", "keys": ["purge_pairs", "nozzle_temperature"]},
        {"selection": "slot_index", "keys": ["slot_numbers"]},
        {"selection": "group", "keys": ["chamber_temperatures", "own_key", "slot_numbers"]},
        {"selection": 7, "keys": ["odd_selection"]}]})");
    const SlotKeyShapes declared = snapshot_slot_keys(snapshot);
    const KeyCase cases[] = {
        {"flush_volumes_matrix", FixedSlotKeys::all, SlotKeyShape::matrix},
        {"purge_pairs", FixedSlotKeys::all, SlotKeyShape::matrix},
        {"nozzle_temperature", FixedSlotKeys::all, SlotKeyShape::matrix},
        {"filament_self_index", FixedSlotKeys::material, SlotKeyShape::slot_index},
        // A later rule naming the key again decides its shape.
        {"slot_numbers", FixedSlotKeys::all, SlotKeyShape::per_slot},
        {"own_key", FixedSlotKeys::material, SlotKeyShape::per_slot},
        {"odd_selection", FixedSlotKeys::all, SlotKeyShape::per_slot},
        {"flush_volumes_vector", FixedSlotKeys::material, SlotKeyShape::per_slot},
        {"filament_type", FixedSlotKeys::material, SlotKeyShape::per_slot},
        {"long_retractions_when_ec", FixedSlotKeys::all, SlotKeyShape::per_slot},
        {"long_retractions_when_ec", FixedSlotKeys::material, std::nullopt},
        {"layer_height", FixedSlotKeys::all, std::nullopt},
    };
    for (const KeyCase& c : cases) EXPECT_EQ(classify_slot_key(c.key, declared, c.fixed), c.shape) << c.key;
    // With an empty declared set and no fixed set given, long_retractions_when_ec is still per
    // slot, while own_key, known only from the rules, is not.
    EXPECT_EQ(classify_slot_key("long_retractions_when_ec", {}), SlotKeyShape::per_slot);
    EXPECT_EQ(classify_slot_key("own_key", {}), std::nullopt);
}

}  // namespace
}  // namespace zorvik
