/*
 * Two key classifiers over fixed lists: one recognises material settings by a "filament_" prefix
 * or membership in a set, the other recognises profile metadata keys through a per-length bit
 * index built at compile time.
 */
#include "common/setting_keys.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <set>

namespace zorvik {

bool is_material_setting_key(std::string_view key) {
    static const std::set<std::string_view> keys = {
        "activate_air_filtration", "additional_cooling_fan_speed", "additional_fan_full_speed_layer",
        "bed_temperature", "bed_temperature_initial_layer", "chamber_temperatures", "circle_compensation_speed",
        "close_additional_fan_first_x_layers", "close_fan_the_first_x_layers", "complete_print_exhaust_fan_speed",
        "cool_plate_temp", "cool_plate_temp_initial_layer", "cooling_perimeter_transition_distance",
        "cooling_slowdown_logic", "counter_coef_1", "counter_coef_2", "counter_coef_3", "counter_limit_max",
        "counter_limit_min", "default_filament_colour", "diameter_limit", "during_print_exhaust_fan_speed",
        "enable_overhang_bridge_fan", "enable_pressure_advance", "eng_plate_temp", "eng_plate_temp_initial_layer",
        "fan_cooling_layer_time", "fan_max_speed", "fan_min_speed", "first_x_layer_fan_speed",
        "first_x_layer_part_fan_speed", "full_fan_speed_layer", "hole_coef_1", "hole_coef_2", "hole_coef_3",
        "hole_limit_max", "hole_limit_min", "hot_plate_temp", "hot_plate_temp_initial_layer", "impact_strength_z",
        "ironing_fan_speed", "no_slow_down_for_cooling_on_outwalls", "nozzle_temperature",
        "nozzle_temperature_initial_layer", "nozzle_temperature_range_high", "nozzle_temperature_range_low",
        "overhang_fan_speed", "overhang_fan_threshold", "overhang_threshold_participating_cooling",
        "pre_start_fan_time", "pressure_advance", "reduce_fan_stop_start_freq", "required_nozzle_HRC",
        "slow_down_for_layer_cooling", "slow_down_layer_time", "slow_down_min_speed", "supertack_plate_temp",
        "supertack_plate_temp_initial_layer", "temperature_vitrification", "textured_plate_temp",
        "textured_plate_temp_initial_layer",
    };
    // The prefix test comes first, so every "filament_" key counts, whatever the list holds.
    return key.starts_with("filament_") || keys.contains(key);
}

bool is_profile_metadata_key(std::string_view key) {
    static constexpr std::array<std::string_view, 22> keys = {
        "type", "instantiation", "inherits", "include", "setting_id", "name", "from", "compatible_printers",
        "compatible_prints", "compatible_printers_condition", "compatible_prints_condition",
        "default_print_profile", "default_filament_profile", "printer_settings_id", "print_settings_id",
        "filament_settings_id", "filament_id", "filament_notes", "description", "version", "filament_self_index",
        "is_custom_defined",
    };
    // Asked of every setting of every preset: a key is compared only with the keys of its length.
    static constexpr auto of_length = [] {
        // Entry n holds bit i for each listed key i of length n; with 22 keys a 32-bit mask has
        // room. For length 4 the bits of "type", "name" and "from" (indices 0, 5 and 6) are set,
        // giving 97.
        std::array<std::uint32_t, 64> listed{};
        for (std::size_t at = 0; at < keys.size(); ++at) listed[keys[at].size()] |= std::uint32_t{1} << at;
        return listed;
    }();
    // A key of 64 bytes or more matches nothing, and it would index past the table.
    if (key.size() >= of_length.size()) return false;
    // Each pass takes the lowest set bit as a key index and then clears it, so only keys of equal
    // length are compared; an empty mask means no listed key has this length.
    for (std::uint32_t listed = of_length[key.size()]; listed != 0; listed &= listed - 1) {
        if (keys[static_cast<std::size_t>(std::countr_zero(listed))] == key) return true;
    }
    return false;
}

}  // namespace zorvik
