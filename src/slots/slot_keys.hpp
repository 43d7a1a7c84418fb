#pragma once

#include <optional>
#include <string_view>

#include "common/json_parse.hpp"
#include "common/key_table.hpp"

namespace zorvik {

// How a project lays out a per-slot key: one group per slot, one square block per slot pair, or
// each slot's position number.
enum class SlotKeyShape { per_slot, matrix, slot_index };
struct SlotKeyShapes {
    KeyTable<SlotKeyShape> by_key;  // sorted by key, one entry each
};
// The shape an array rule's selection gives its keys.
SlotKeyShape selection_shape(std::string_view selection);
// The same of an array rule object whose selection may be absent or not a text (one group per slot).
SlotKeyShape rule_shape(const json& rule);

// The shape the rules give the key, or null when they do not name it.
const SlotKeyShape* find_slot_key_shape(const SlotKeyShapes& shapes, std::string_view key);

// The keys of every array rule of the snapshot (views into it), with their shape (a later
// rule's for a key named twice). The fixed
// material keys miss some per-slot settings of some slicers (chamber, retraction and fan
// settings); projected without these, such arrays would keep the source's slot count.
SlotKeyShapes snapshot_slot_keys(const json& filament_snapshot);

// Keys a project holds one value (or one group) per filament slot in: the material keys and the
// extruder-change keys that saves with extruder variants keep per variant.
bool is_slot_array_key(std::string_view key);

// Keys a save may keep per extruder and slot, a whole group per slot; the temperatures stay per slot.
bool is_per_extruder_key(std::string_view key);

// Which keys count as per slot where the target's rules do not name them: the material keys, or
// those and the extruder-change keys (the merge moves the latter only where the rules name them).
enum class FixedSlotKeys { material, all };

// Whether a project key is per slot, and of what shape: the flush matrix and a key the rules
// declare a matrix are square blocks; filament_self_index and a key declared as slot numbers number
// the slots; the flush vector, any other declared key and the fixed per-slot keys hold one group
// per slot; none for every other key.
std::optional<SlotKeyShape> classify_slot_key(std::string_view key, const SlotKeyShapes& declared,
                                              FixedSlotKeys fixed = FixedSlotKeys::all);

}  // namespace zorvik
