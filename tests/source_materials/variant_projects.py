"""A BambuStudio 02.08 save whose filament presets hold two extruder variants per slot.

The keys and their shapes are those such saves carry (a single-nozzle machine with the Direct Drive
Standard and High Flow variants): some 300 process scalars, one value per slot in the filament and
material keys, one value per variant in the variant keys (slot k's variants follow each other, and
filament_self_index names the slot of each), two values per printer variant in the speed,
acceleration and retraction keys, four in the machine limits, two flush volumes per slot, one
flush block, the inherits group and the difference list. Values are made up so that each names its
place: "<key>#<slot>" or "<key>#<slot>.<variant>".
"""
import copy

from project_fixtures import PROCESS_KEYS, flush_matrix, flush_vector

# One value per filament slot.
SLOT_KEYS = """
activate_air_filtration additional_cooling_fan_speed additional_fan_full_speed_layer chamber_temperatures
circle_compensation_speed close_additional_fan_first_x_layers close_fan_the_first_x_layers
complete_print_exhaust_fan_speed cool_plate_temp cool_plate_temp_initial_layer cooling_perimeter_transition_distance
cooling_slowdown_logic counter_coef_1 counter_coef_2 counter_coef_3 counter_limit_max counter_limit_min
default_filament_colour diameter_limit during_print_exhaust_fan_speed enable_overhang_bridge_fan
enable_pressure_advance eng_plate_temp eng_plate_temp_initial_layer fan_cooling_layer_time fan_max_speed
fan_min_speed filament_adhesiveness_category filament_change_length filament_change_length_nc filament_colour_type
filament_cost filament_density filament_dev_ams_drying_heat_distortion_temperature
filament_dev_chamber_drying_bed_temperature filament_dev_chamber_drying_time filament_dev_drying_cooling_temperature
filament_dev_drying_softening_temperature filament_diameter filament_end_gcode filament_extruder_compatibility
filament_is_mixed filament_is_support filament_map filament_metal_stickiness filament_minimal_purge_on_wipe_tower
filament_mixed_components filament_mixed_gradient filament_mixed_gradient_curve filament_mixed_gradient_per_part
filament_mixed_gradient_range filament_mixed_sublayer_ratios filament_nozzle_map filament_prime_volume
filament_prime_volume_nc filament_printable filament_scarf_gap filament_scarf_height filament_scarf_length
filament_scarf_seam_type filament_shrink filament_soluble filament_start_gcode
filament_tower_interface_pre_extrusion_dist filament_tower_interface_pre_extrusion_length
filament_tower_interface_print_temp filament_tower_interface_purge_volume filament_tower_ironing_area
filament_velocity_adaptation_factor filament_volume_map first_x_layer_fan_speed first_x_layer_part_fan_speed
full_fan_speed_layer hole_coef_1 hole_coef_2 hole_coef_3 hole_limit_max hole_limit_min hot_plate_temp
hot_plate_temp_initial_layer impact_strength_z ironing_fan_speed no_slow_down_for_cooling_on_outwalls
nozzle_temperature_range_high nozzle_temperature_range_low overhang_fan_speed overhang_fan_threshold
overhang_threshold_participating_cooling pre_start_fan_time pressure_advance reduce_fan_stop_start_freq
required_nozzle_HRC slow_down_for_layer_cooling slow_down_layer_time supertack_plate_temp
supertack_plate_temp_initial_layer temperature_vitrification textured_plate_temp textured_plate_temp_initial_layer
""".split()
# One value per extruder variant of each slot.
VARIANT_KEYS = """
filament_adaptive_volumetric_speed filament_bridge_speed filament_cooling_before_tower filament_deretraction_speed
filament_enable_overhang_speed filament_flow_ratio filament_flush_temp filament_flush_temp_fast
filament_flush_volumetric_speed filament_long_retractions_when_cut filament_max_volumetric_speed
filament_overhang_1_4_speed filament_overhang_2_4_speed filament_overhang_3_4_speed filament_overhang_4_4_speed
filament_overhang_totally_speed filament_pre_cooling_temperature filament_pre_cooling_temperature_nc
filament_preheat_temperature_delta filament_ramming_travel_time filament_ramming_travel_time_nc
filament_ramming_volumetric_speed filament_ramming_volumetric_speed_nc filament_retract_before_wipe
filament_retract_length_nc filament_retract_restart_extra filament_retract_when_changing_layer
filament_retraction_distances_when_cut filament_retraction_length filament_retraction_minimum_travel
filament_retraction_speed filament_wipe filament_wipe_distance filament_z_hop filament_z_hop_types
long_retractions_when_ec nozzle_temperature nozzle_temperature_initial_layer override_process_overhang_speed
retraction_distances_when_ec slow_down_min_speed volumetric_speed_coefficients
""".split()
# One value per printer extruder variant (Standard, High Flow).
PRINTER_VARIANT_KEYS = """
bridge_speed default_acceleration deretraction_speed enable_height_slowdown enable_overhang_speed extruder_ams_count
gap_infill_speed hotend_cooling_rate hotend_heating_rate initial_layer_acceleration initial_layer_infill_speed
initial_layer_speed initial_layer_travel_acceleration inner_wall_acceleration inner_wall_speed
internal_solid_infill_speed long_retractions_when_cut nozzle_flush_dataset nozzle_type nozzle_volume
outer_wall_acceleration outer_wall_speed overhang_1_4_speed overhang_2_4_speed overhang_3_4_speed
overhang_4_4_speed overhang_totally_speed print_extruder_id retract_before_wipe retract_length_toolchange
retract_lift_above retract_lift_below retract_restart_extra retract_restart_extra_toolchange
retract_when_changing_layer retraction_distances_when_cut retraction_length retraction_minimum_travel
retraction_speed slowdown_end_acc slowdown_end_height slowdown_end_speed slowdown_start_acc slowdown_start_height
slowdown_start_speed small_perimeter_speed small_perimeter_threshold sparse_infill_acceleration
sparse_infill_speed start_end_points support_interface_speed support_speed top_surface_acceleration
top_surface_speed travel_acceleration travel_speed travel_speed_z vertical_shell_speed wipe wipe_distance z_hop
z_hop_types
""".split()
MACHINE_LIMIT_KEYS = [f"machine_max_{kind}_{axis}" for kind, axes in
                      (("acceleration", ["e", "extruding", "retracting", "travel", "x", "y", "z"]),
                       ("jerk", ["e", "x", "y", "z"]), ("speed", ["e", "x", "y", "z"])) for axis in axes]
VARIANTS = ["Direct Drive Standard", "Direct Drive High Flow"]
TYPES = ["PLA", "PETG", "ABS", "PLA", "TPU", "PLA", "ASA", "PLA"]
PRESETS = ["Bambu PLA Basic @BBL P2S", "Bambu PETG HF @BBL P2S", "Bambu ABS @BBL P2S", "Generic PLA Silk",
           "Generic TPU", "Bambu PLA Matte @BBL P2S", "Bambu ASA @BBL P2S", "Generic PLA"]
COLOURS = ["#F0F0F0", "#0A0A0A", "#FF8000", "#00AAFF", "#AA00AA", "#00AA00", "#777777", "#CC0000"]


def variant_project(slots=3):
    """A save of `slots` filament slots, two variants each."""
    project = {key: f"{key}=value" for key in PROCESS_KEYS}
    project.update({key: [f"{key}#{slot}" for slot in range(slots)] for key in SLOT_KEYS})
    project.update({key: [f"{key}#{slot}.{variant}" for slot in range(slots) for variant in range(2)]
                    for key in VARIANT_KEYS})
    project.update({key: [f"{key}.{variant}" for variant in range(2)] for key in PRINTER_VARIANT_KEYS})
    project.update({key: ["20000"] * 4 for key in MACHINE_LIMIT_KEYS})
    presets = [PRESETS[slot % 8] for slot in range(slots)]
    project.update({
        "version": "02.08.00.50",
        "printer_model": "Bambu Lab P2S",
        "printer_settings_id": "Bambu Lab P2S 0.4 nozzle",
        "print_settings_id": "0.20mm Standard @BBL P2S",
        "nozzle_diameter": ["0.4"],
        "printable_area": ["0x0", "256x0", "256x256", "0x256"],
        "printer_extruder_variant": VARIANTS,
        "print_extruder_variant": VARIANTS,
        "printer_extruder_id": ["1", "1"],
        "extruder_variant_list": ["Direct Drive Standard,Direct Drive High Flow"],
        "default_nozzle_volume_type": ["Standard"],
        "default_filament_profile": [presets[0]],
        "filament_type": [TYPES[slot % 8] for slot in range(slots)],
        "filament_settings_id": presets,
        "filament_ids": [f"GF{slot:03d}" for slot in range(slots)],
        "filament_vendor": ["Bambu Lab"] * slots,
        "filament_colour": [COLOURS[slot % 8] for slot in range(slots)],
        "filament_multi_colour": [COLOURS[slot % 8] for slot in range(slots)],
        "filament_extruder_variant": VARIANTS * slots,
        "filament_self_index": [str(slot + 1) for slot in range(slots) for _ in range(2)],
        "flush_volumes_vector": flush_vector(slots),
        "flush_volumes_matrix": flush_matrix(slots),
        "flush_multiplier": ["1"],
        "inherits_group": ["0.20mm Standard @BBL P2S", *presets, "Bambu Lab P2S 0.4 nozzle"],
        "different_settings_to_system": ["layer_height;wall_loops",
                                         *[f"filament_flow_ratio;{SLOT_KEYS[slot % 8]}" for slot in range(slots)],
                                         "machine_start_gcode"],
    })
    return project


def clone(value):
    return copy.deepcopy(value)
