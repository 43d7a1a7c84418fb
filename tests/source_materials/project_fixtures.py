"""Real-size source projects of four filament slots, one per slicer family.

The key names are those real saves carry (an OrcaSlicer save of about 550 members); the values are
made up so that each slot's value names its slot: "<key>#<slot>", which shows where every
element went after a composition.
"""
import copy

SLOT_KEYS = """
activate_air_filtration additional_cooling_fan_speed additional_fan_full_speed_layer
close_additional_fan_first_x_layers close_fan_the_first_x_layers complete_print_exhaust_fan_speed
cool_plate_temp cool_plate_temp_initial_layer default_filament_colour during_print_exhaust_fan_speed
enable_overhang_bridge_fan enable_pressure_advance eng_plate_temp eng_plate_temp_initial_layer
fan_cooling_layer_time fan_max_speed fan_min_speed filament_adaptive_volumetric_speed
filament_adhesiveness_category filament_change_extrusion_role_gcode filament_change_length
filament_colour_type filament_cooling_before_tower filament_cooling_final_speed filament_cooling_initial_speed
filament_cooling_moves filament_cost filament_density filament_deretraction_speed filament_diameter
filament_end_gcode filament_flow_ratio filament_flush_temp filament_flush_volumetric_speed
filament_ironing_flow filament_ironing_inset filament_ironing_spacing filament_ironing_speed
filament_is_support filament_loading_speed filament_loading_speed_start filament_long_retractions_when_cut
filament_max_volumetric_speed filament_minimal_purge_on_wipe_tower filament_multitool_ramming
filament_multitool_ramming_flow filament_multitool_ramming_volume filament_notes filament_printable
filament_ramming_parameters filament_retract_before_wipe filament_retract_lift_above
filament_retract_lift_below filament_retract_lift_enforce filament_retract_restart_extra
filament_retract_when_changing_layer filament_retraction_distances_when_cut filament_retraction_length
filament_retraction_minimum_travel filament_retraction_speed filament_shrink filament_shrinkage_compensation_z
filament_soluble filament_stamping_distance filament_stamping_loading_speed filament_start_gcode
filament_toolchange_delay filament_tower_interface_pre_extrusion_dist
filament_tower_interface_pre_extrusion_length filament_tower_interface_print_temp
filament_tower_interface_purge_volume filament_tower_ironing_area filament_unloading_speed
filament_unloading_speed_start filament_wipe filament_wipe_distance filament_z_hop filament_z_hop_types
first_x_layer_fan_speed full_fan_speed_layer hot_plate_temp hot_plate_temp_initial_layer ironing_fan_speed
nozzle_temperature nozzle_temperature_initial_layer nozzle_temperature_range_high nozzle_temperature_range_low
overhang_fan_speed overhang_fan_threshold pressure_advance reduce_fan_stop_start_freq required_nozzle_HRC
slow_down_for_layer_cooling slow_down_layer_time slow_down_min_speed supertack_plate_temp
supertack_plate_temp_initial_layer temperature_vitrification textured_plate_temp
textured_plate_temp_initial_layer
""".split()
PROCESS_KEYS = """
accel_to_decel_enable accel_to_decel_factor adaptive_bed_mesh_margin align_infill_direction_to_model
alternate_extra_wall auxiliary_fan bbl_calib_mark_logo bbl_use_printhost bed_custom_model bed_custom_texture
bed_mesh_max bed_mesh_min bed_mesh_probe_distance bed_temperature_formula before_layer_change_gcode
best_object_pos bottom_shell_layers bottom_shell_thickness bottom_solid_infill_flow_ratio
bottom_surface_density bottom_surface_pattern bridge_acceleration bridge_angle bridge_density bridge_flow
bridge_no_support bridge_speed brim_ears_detection_length brim_ears_max_angle brim_flow_ratio brim_object_gap
brim_type brim_use_efc_outline brim_width calib_flowrate_topinfill_special_order change_extrusion_role_gcode
change_filament_gcode combine_brims cooling_tube_length cooling_tube_retraction counterbore_hole_bridging
curr_bed_type default_acceleration default_bed_type default_jerk default_junction_deviation
default_print_profile detect_narrow_internal_solid_infill detect_overhang_wall detect_thin_wall disable_m73
dont_filter_internal_bridges draft_shield elefant_foot_compensation elefant_foot_compensation_layers
elefant_foot_layers_density emit_machine_limits_to_gcode enable_arc_fitting enable_extra_bridge_layer
enable_filament_ramming enable_long_retraction_when_cut enable_overhang_speed enable_power_loss_recovery
enable_prime_tower enable_support enable_tower_interface_cooldown_during_tower enable_tower_interface_features
enable_wrapping_detection enforce_support_layers ensure_vertical_shell_thickness exclude_object
extra_loading_move extra_perimeters_on_overhangs extra_solid_infills extruder_clearance_height_to_lid
extruder_clearance_height_to_rod extruder_clearance_radius extrusion_rate_smoothing_external_perimeter_only
fan_kickstart fan_speedup_overhangs fan_speedup_time file_start_gcode filename_format fill_multiline
filter_out_gap_fill first_layer_flow_ratio flush_into_infill flush_into_objects flush_into_support from
fuzzy_skin fuzzy_skin_first_layer fuzzy_skin_layers_between_ripple_offset fuzzy_skin_mode
fuzzy_skin_noise_type fuzzy_skin_octaves fuzzy_skin_persistence fuzzy_skin_point_distance
fuzzy_skin_ripple_offset fuzzy_skin_ripples_per_layer fuzzy_skin_scale fuzzy_skin_thickness
gap_fill_flow_ratio gap_fill_target gap_infill_speed gcode_add_line_number gcode_comments gcode_flavor
gcode_label_objects gyroid_optimized has_scarf_joint_seam high_current_on_filament_swap hole_to_polyhole
hole_to_polyhole_threshold hole_to_polyhole_twisted host_type independent_support_layer_height infill_anchor
infill_anchor_max infill_combination infill_combination_max_layer_height infill_direction infill_jerk
infill_lock_depth infill_overhang_angle infill_shift_step infill_wall_overlap initial_layer_acceleration
initial_layer_infill_speed initial_layer_jerk initial_layer_line_width initial_layer_min_bead_width
initial_layer_print_height initial_layer_speed initial_layer_travel_acceleration initial_layer_travel_jerk
initial_layer_travel_speed inner_wall_acceleration inner_wall_flow_ratio inner_wall_jerk inner_wall_line_width
inner_wall_speed input_shaping_damp_x input_shaping_damp_y input_shaping_emit input_shaping_freq_x
input_shaping_freq_y input_shaping_type interface_shells interlocking_beam interlocking_beam_layer_count
interlocking_beam_width interlocking_boundary_avoidance interlocking_depth interlocking_orientation
internal_bridge_angle internal_bridge_density internal_bridge_flow internal_bridge_speed
internal_solid_infill_acceleration internal_solid_infill_flow_ratio internal_solid_infill_line_width
internal_solid_infill_pattern internal_solid_infill_speed ironing_angle ironing_angle_fixed ironing_expansion
ironing_flow ironing_inset ironing_pattern ironing_spacing ironing_speed ironing_type is_infill_first
lateral_lattice_angle_1 lateral_lattice_angle_2 layer_change_gcode layer_height line_width machine_end_gcode
machine_load_filament_time machine_pause_gcode machine_start_gcode machine_tool_change_time
machine_unload_filament_time make_overhang_printable make_overhang_printable_angle
make_overhang_printable_hole_size manual_filament_change master_extruder_id max_bridge_length
max_resonance_avoidance_speed max_travel_detour_distance max_volumetric_extrusion_rate_slope
max_volumetric_extrusion_rate_slope_segment_length min_bead_width min_feature_size min_length_factor
min_resonance_avoidance_speed min_skirt_length min_width_top_surface minimum_sparse_infill_area
mmu_segmented_region_interlocking_depth mmu_segmented_region_max_width name notes nozzle_height nozzle_hrc
only_one_wall_first_layer only_one_wall_top ooze_prevention other_layers_print_sequence_nums
outer_wall_acceleration outer_wall_flow_ratio outer_wall_jerk outer_wall_line_width outer_wall_speed
overhang_1_4_speed overhang_2_4_speed overhang_3_4_speed overhang_4_4_speed overhang_flow_ratio
overhang_reverse overhang_reverse_internal_only overhang_reverse_threshold parking_pos_retraction
part_cooling_fan_min_pwm pellet_modded_printer precise_outer_wall precise_z_height preferred_orientation
preheat_steps preheat_time prime_tower_brim_width prime_tower_enable_framework prime_tower_flat_ironing
prime_tower_infill_gap prime_tower_skip_points prime_tower_width prime_volume print_flow_ratio print_order
print_sequence print_settings_id printable_height printer_agent printer_model printer_notes
printer_settings_id printer_structure printer_technology printer_variant printhost_authorization_type
printhost_ssl_ignore_revoke printing_by_object_gcode process_change_extrusion_role_gcode purge_in_prime_tower
raft_contact_distance raft_expansion raft_first_layer_density raft_first_layer_expansion raft_layers
reduce_crossing_wall reduce_infill_retraction resolution resonance_avoidance role_based_wipe_speed
scan_first_layer scarf_angle_threshold scarf_joint_flow_ratio scarf_joint_speed scarf_overhang_threshold
seam_gap seam_position seam_slope_conditional seam_slope_entire_loop seam_slope_inner_walls
seam_slope_min_length seam_slope_start_height seam_slope_steps seam_slope_type set_other_flow_ratios
silent_mode single_extruder_multi_material single_extruder_multi_material_priming single_loop_draft_shield
skeleton_infill_density skeleton_infill_line_width skin_infill_density skin_infill_depth
skin_infill_line_width skirt_distance skirt_height skirt_loops skirt_speed skirt_start_angle skirt_type
slice_closing_radius slicing_mode slow_down_layers slowdown_for_curled_perimeters
small_area_infill_flow_compensation small_perimeter_speed small_perimeter_threshold solid_infill_direction
solid_infill_filament solid_infill_rotate_template sparse_infill_acceleration sparse_infill_density
sparse_infill_filament sparse_infill_flow_ratio sparse_infill_line_width sparse_infill_pattern
sparse_infill_rotate_template sparse_infill_speed spiral_finishing_flow_ratio spiral_mode
spiral_mode_max_xy_smoothing spiral_mode_smooth spiral_starting_flow_ratio staggered_inner_seams
standby_temperature_delta support_air_filtration support_angle support_base_pattern
support_base_pattern_spacing support_bottom_interface_spacing support_bottom_z_distance
support_chamber_temp_control support_critical_regions_only support_expansion support_filament
support_flow_ratio support_interface_bottom_layers support_interface_filament support_interface_flow_ratio
support_interface_loop_pattern support_interface_not_for_body support_interface_pattern
support_interface_spacing support_interface_speed support_interface_top_layers support_ironing
support_ironing_flow support_ironing_pattern support_ironing_spacing support_line_width
support_multi_bed_types support_object_first_layer_gap support_object_skip_flush support_object_xy_distance
support_on_build_plate_only support_remove_small_overhang support_speed support_style support_threshold_angle
support_threshold_overlap support_top_z_distance support_type symmetric_infill_y_axis template_custom_gcode
thick_bridges thick_internal_bridges thumbnails thumbnails_format time_cost time_lapse_gcode timelapse_type
tool_change_on_wipe_tower top_bottom_infill_wall_overlap top_shell_layers top_shell_thickness
top_solid_infill_flow_ratio top_surface_acceleration top_surface_density top_surface_jerk
top_surface_line_width top_surface_pattern top_surface_speed travel_acceleration travel_jerk travel_speed
travel_speed_z tree_support_angle_slow tree_support_auto_brim tree_support_branch_angle
tree_support_branch_angle_organic tree_support_branch_diameter tree_support_branch_diameter_angle
tree_support_branch_diameter_organic tree_support_branch_distance tree_support_branch_distance_organic
tree_support_brim_width tree_support_tip_diameter tree_support_top_rate tree_support_wall_count
use_firmware_retraction use_relative_e_distances version wall_direction wall_distribution_count wall_filament
wall_generator wall_loops wall_maximum_deviation wall_maximum_resolution wall_sequence wall_transition_angle
wall_transition_filter_deviation wall_transition_length wipe_before_external_loop wipe_on_loops wipe_speed
wipe_tower_bridging wipe_tower_cone_angle wipe_tower_extra_flow wipe_tower_extra_rib_length
wipe_tower_extra_spacing wipe_tower_filament wipe_tower_fillet_wall wipe_tower_max_purge_speed
wipe_tower_no_sparse_layers wipe_tower_rib_width wipe_tower_rotation_angle wipe_tower_type
wipe_tower_wall_type wrapping_detection_gcode wrapping_detection_layers xy_contour_compensation
xy_hole_compensation z_offset zaa_dont_alternate_fill_direction zaa_enabled zaa_min_z
zaa_minimize_perimeter_height
""".split()

SOURCE_TYPES = ["PLA", "PETG", "ABS", "TPU"]
SOURCE_PRESETS = ["Generic PLA", "Generic PETG", "Generic ABS", "Generic TPU"]
SOURCE_COLOURS = ["#F0F0F0", "#0A0A0A", "#FF8000", "#00AAFF"]
SLOTS = 4

# Source machine of each family: one the family's own slicer binds, so the automatic hardware
# mode finds it there.
FAMILY_MACHINES = {
    "bambu": ("Bambu Lab X1 Carbon", "Bambu Lab X1 Carbon 0.4 nozzle", "0.20mm Standard @BBL X1C"),
    "orca": ("Voron 2.4 350", "Voron 2.4 350 0.4 nozzle", "0.20mm Standard @Voron"),
    "flash": ("Flashforge AD5X", "Flashforge AD5X 0.4 nozzle", "0.20mm Standard @Flashforge AD5X 0.4 Nozzle"),
    "qidi": ("Q1 Pro", "Qidi Q1 Pro 0.4 nozzle", "0.20mm Standard @Qidi Q1 Pro"),
    "elegoo": ("Elegoo Centauri Carbon", "Elegoo Centauri Carbon 0.4 nozzle", "0.20mm Standard @Elegoo CC 0.4 nozzle"),
}
FAMILIES = list(FAMILY_MACHINES)

# OrcaSlicer keeps some filament arrays per extruder and slot: two entries per slot here.
PER_EXTRUDER_KEYS = ["filament_max_volumetric_speed", "filament_flow_ratio"]


def slot_array(key, slots=SLOTS, per_slot=1):
    return [f"{key}#{slot}" + (f".{entry}" if per_slot > 1 else "") for slot in range(slots) for entry in range(per_slot)]


def flush_vector(slots=SLOTS):
    return [str(100 + 10 * slot + entry) for slot in range(slots) for entry in range(2)]


def flush_matrix(slots=SLOTS, blocks=1):
    return ["0" if row == column else str(200 + 10 * row + column)
            for _ in range(blocks) for row in range(slots) for column in range(slots)]


def difference_list(slots=SLOTS):
    """Process entry, one material entry per slot naming a different key, the machine entry."""
    slot_keys = ["filament_cost", "filament_density", "filament_flow_ratio", "nozzle_temperature"]
    return (["layer_height;wall_loops"] + [slot_keys[slot % 4] for slot in range(slots)]
            + ["machine_start_gcode"])


def source_project(family, slots=SLOTS):
    model, printer, process = FAMILY_MACHINES[family]
    project = {key: f"{key}=value" for key in PROCESS_KEYS}
    project.update({key: slot_array(key, slots) for key in SLOT_KEYS})
    types = [SOURCE_TYPES[slot % 4] for slot in range(slots)]
    project.update({
        "printer_model": model,
        "printer_settings_id": printer,
        "print_settings_id": process,
        "nozzle_diameter": ["0.4"],
        "curr_bed_type": "Textured PEI Plate",
        "default_filament_profile": [SOURCE_PRESETS[0]],
        "filament_type": types,
        "filament_settings_id": [SOURCE_PRESETS[slot % 4] for slot in range(slots)],
        "filament_ids": [f"GF{slot:03d}" for slot in range(slots)],
        "filament_vendor": ["Generic"] * slots,
        "filament_colour": [SOURCE_COLOURS[slot % 4] for slot in range(slots)],
        "filament_multi_colour": [SOURCE_COLOURS[slot % 4] for slot in range(slots)],
        "flush_volumes_vector": flush_vector(slots),
        "flush_volumes_matrix": flush_matrix(slots),
        "flush_multiplier": ["1"],
        "different_settings_to_system": difference_list(slots),
        "inherits_group": [process] + [SOURCE_PRESETS[slot % 4] for slot in range(slots)] + [printer],
        "single_extruder_multi_material": "1",
        "enable_prime_tower": "0",
        "long_retractions_when_cut": ["1"],
    })
    if family in ("bambu", "orca", "flash"):
        project["filament_self_index"] = [str(slot + 1) for slot in range(slots)]
        project["filament_map"] = ["1"] * slots
        project["filament_extruder_variant"] = ["Direct Drive Standard"] * slots
        project["printer_extruder_variant"] = ["Direct Drive Standard"]
    if family == "orca":
        project.update({key: slot_array(key, slots, 2) for key in PER_EXTRUDER_KEYS})
    if family == "flash":
        project.update({"default_nozzle_volume_type": ["Standard"], "printer_agent": "",
                        "filament_colour_type": ["1"] * slots})
    if family == "qidi":
        # Saves of this family carry neither a difference list nor preset groups.
        del project["different_settings_to_system"], project["inherits_group"]
        project["default_filament_profile"] = ["QIDI PLA Rapido @Qidi Q1 Pro 0.4 nozzle"]
    if family == "elegoo":
        del project["filament_diameter"]
    return project


def palette(types, colours=None):
    colours = colours or ["#112233", "#445566", "#778899", "#AABBCC", "#DDEEFF", "#123456"]
    return [{"name": f"{kind} slot {index}", "material_type": kind, "colour": colours[index % len(colours)]}
            for index, kind in enumerate(types)]


def clone(value):
    return copy.deepcopy(value)
