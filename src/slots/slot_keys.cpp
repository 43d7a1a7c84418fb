/*
 * Decides which setting keys a project keeps per filament slot, and in what shape: per-slot
 * groups, a slot-pair matrix or a slot's own index. The shapes come from a filament snapshot's
 * array_rules, where a later rule replaces an earlier one for the same key. classify_slot_key
 * combines that table with fixed key lists and a few keys it names outright.
 */
#include "slots/slot_keys.hpp"

#include <string>

#include "common/setting_keys.hpp"
#include "slots/slots.hpp"

namespace zorvik {

SlotKeyShape selection_shape(std::string_view selection) {
    if (selection == "matrix") return SlotKeyShape::matrix;
    if (selection == "slot_index") return SlotKeyShape::slot_index;
    // Any other text, including the empty one, means one group per slot.
    return SlotKeyShape::per_slot;
}

SlotKeyShape rule_shape(const json& rule) {
    const auto selection = rule.find("selection");
    // A selection that is absent or not a text passes an empty view, which selection_shape maps to
    // per_slot.
    return selection_shape(selection != rule.end() && selection->is_string() ? selection->get_ref<const std::string&>()
                                                                             : std::string_view());
}

const SlotKeyShape* find_slot_key_shape(const SlotKeyShapes& shapes, std::string_view key) {
    return find_in_key_table(shapes.by_key, key);
}

SlotKeyShapes snapshot_slot_keys(const json& filament_snapshot) {
    SlotKeyShapes keys;
    const auto rules = filament_snapshot.find("array_rules");
    if (rules == filament_snapshot.end() || !rules->is_array()) return keys;
    for (const json& rule : *rules) {
        // Malformed rules are skipped rather than refused. A rule with keys but no usable
        // selection still adds its keys as per_slot.
        if (!rule.is_object() || !rule.contains("keys") || !rule.at("keys").is_array()) continue;
        const SlotKeyShape shape = rule_shape(rule);
        for (const json& key : rule.at("keys")) {
            // Key entries that are not texts are dropped without error.
            if (key.is_string()) keys.by_key.emplace_back(key.get_ref<const std::string&>(), shape);
        }
    }
    // Listed in rule order: the later rule's entry is the one kept.
    keep_last_per_key(keys.by_key);
    return keys;
}

bool is_per_extruder_key(std::string_view key) {
    return key.starts_with("filament_") || key == "long_retractions_when_ec" || key == "retraction_distances_when_ec" ||
           key == "volumetric_speed_coefficients";
}

bool is_slot_array_key(std::string_view key) {
    return is_material_setting_key(key) || key == "long_retractions_when_ec" ||
           key == "override_process_overhang_speed" || key == "retraction_distances_when_ec" ||
           key == "volumetric_speed_coefficients";
}

std::optional<SlotKeyShape> classify_slot_key(std::string_view key, const SlotKeyShapes& declared,
                                              FixedSlotKeys fixed) {
    const SlotKeyShape* named = find_slot_key_shape(declared, key);
    // The order of the tests matters. Matrix and slot_index are tested before any per-slot case,
    // so flush_volumes_matrix stays a matrix whatever shape the rules give it.
    if (key == "flush_volumes_matrix" || (named != nullptr && *named == SlotKeyShape::matrix)) {
        return SlotKeyShape::matrix;
    }
    if (key == "filament_self_index" || (named != nullptr && *named == SlotKeyShape::slot_index)) {
        return SlotKeyShape::slot_index;
    }
    // FixedSlotKeys::all widens the built-in list from the material keys to the extra
    // extruder-change keys of is_slot_array_key.
    const bool fixed_key = fixed == FixedSlotKeys::all ? is_slot_array_key(key) : is_material_setting_key(key);
    // Any key the rules name with per_slot lands here. nullopt means the key is not kept per slot
    // at all.
    if (key == "flush_volumes_vector" || named != nullptr || fixed_key) return SlotKeyShape::per_slot;
    return std::nullopt;
}

}  // namespace zorvik
