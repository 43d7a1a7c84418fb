/*
 * Turns difference-list values into key sets and holds the fixed key sets used by the template
 * merges. parse_difference_list reads null as nothing, an array element by element, and any other
 * value as one entry, each rendered as interpreter-style text. add_difference_entry splits that
 * text on ';', trims each piece and inserts the non-empty ones, so duplicates collapse in the set.
 * The four accessors build their function-local static sets on first call and hand out references
 * to them.
 */
#include "templates/key_sets.hpp"

#include <string_view>
#include <utility>

#include "templates/python_text.hpp"

namespace zorvik {
namespace {

// Example: "a; ;b ;a" gives pieces "a", " ", "b ", "a" and inserts only a and b; leading, trailing
// or doubled semicolons add nothing.
void add_difference_entry(const std::string& entry, KeySet& keys) {
    std::string_view rest(entry);
    while (true) {
        const auto end = rest.find(';');
        const std::string_view piece = rest.substr(0, end);
        if (!piece.empty()) {
            std::string key = trim_whitespace(piece);
            if (!key.empty()) keys.insert(std::move(key));
        }
        if (end == std::string_view::npos) return;
        rest.remove_prefix(end + 1);
    }
}

}  // namespace

void parse_difference_list(const json& value, KeySet& keys) {
    if (value.is_null()) return;
    if (!value.is_array()) {
        // A non-string such as 5 or true becomes the text "5" or "True" before splitting.
        add_difference_entry(json_python_text(value), keys);
        return;
    }
    // A null element becomes the text "None" and is inserted as that key, unlike a top-level null.
    for (const json& element : value) add_difference_entry(json_python_text(element), keys);
}

const KeySet& machine_identity_keys() {
    // The language initializes a static local once, on the first call, even with concurrent
    // callers.
    static const KeySet keys{"bed_exclude_area",   "nozzle_diameter",     "printable_area",
                             "printable_height",   "printer_settings_id", "printer_variant"};
    return keys;
}

const KeySet& machine_settings_keys() {
    static const KeySet keys{
        "best_object_pos",
        "change_filament_gcode",
        "default_filament_profile",
        "default_nozzle_volume_type",
        "default_print_profile",
        "default_wipe_tower_pos",
        "deretract_speed_extruder_change",
        "deretraction_speed",
        "extruder_colour",
        "fan_direction",
        "gcode_flavor",
        "grab_length",
        "group_algo_with_time",
        "head_wrap_detect_zone",
        "hotend_cooling_rate",
        "hotend_heating_rate",
        "layer_change_gcode",
        "long_retractions_when_cut",
        "master_extruder_id",
        "nozzle_diameter",
        "nozzle_flush_dataset",
        "nozzle_height",
        "nozzle_type",
        "nozzle_volume",
        "physical_extruder_map",
        "printable_area",
        "printable_height",
        "printer_extruder_id",
        "printer_extruder_variant",
        "printer_model",
        "printer_settings_id",
        "printer_structure",
        "printer_technology",
        "printer_variant",
        "retract_before_wipe",
        "retract_length_toolchange",
        "retract_lift_above",
        "retract_lift_below",
        "retract_restart_extra",
        "retract_restart_extra_toolchange",
        "retract_when_changing_layer",
        "retraction_distances_when_cut",
        "retraction_length",
        "retraction_minimum_travel",
        "retraction_speed",
        "scan_first_layer",
        "silent_mode",
        "single_extruder_multi_material",
        "support_air_filtration",
        "support_chamber_temp_control",
        "support_cooling_filter",
        "support_fast_purge_mode",
        "support_object_skip_flush",
        "time_lapse_gcode",
        "upward_compatible_machine",
        "wipe",
        "wipe_distance",
        "wrapping_detection_gcode",
        "wrapping_exclude_area",
        "z_hop",
        "z_hop_types",
    };
    return keys;
}

const KeySet& profile_reference_keys() {
    static const KeySet keys{"compatible_printers",          "default_filament_profile", "default_print_profile",
                             "filament_compatible_printers", "filament_settings_id",     "inherits_group",
                             "print_compatible_printers",    "print_settings_id"};
    return keys;
}

const KeySet& default_profile_keys() {
    // Both names also belong to machine_settings_keys and profile_reference_keys.
    static const KeySet keys{"default_filament_profile", "default_print_profile"};
    return keys;
}

}  // namespace zorvik
