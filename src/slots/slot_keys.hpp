#pragma once

#include <string_view>

#include "common/json_parse.hpp"
#include "slots/slots.hpp"

namespace zorvik {

// The same of an array rule object whose selection may be absent or not a text (one group per slot).
SlotKeyShape rule_shape(const json& rule);

// The shape the rules give the key, or null when they do not name it.
const SlotKeyShape* find_slot_key_shape(const SlotKeyShapes& shapes, std::string_view key);

// Keys a project holds one value (or one group) per filament slot in: the material keys and the
// extruder-change keys that saves with extruder variants keep per variant.
bool is_slot_array_key(std::string_view key);

// Keys a save may keep per extruder and slot, a whole group per slot; the temperatures stay per slot.
bool is_per_extruder_key(std::string_view key);

}  // namespace zorvik
