"""Saved projects of the desktop slicers, built from a packaged target document.

A project here has the shape a slicer writes into Metadata/project_settings.config: some 420
process and machine scalars, one value (or one group) per slot in every array the target's filament
snapshot rules name, the flush vector and matrix, machine arrays per extruder, the inherits group
and a difference list with a process entry, one entry per slot and a machine entry.
"""
import json
from pathlib import Path

import pytest
import zorvik_metadata as zm

TARGET_FILES = {
    "AnycubicSlicerNext": "anycubic-slicer-next-2.0.0.3.json",
    "BambuStudio": "bambu-studio-02.08.02.61.json",
    "ElegooSlicer": "elegoo-slicer-1.5.3.5.json",
    "FlashStudio": "flash-studio-1.7.18.json",
    "OrcaSlicer": "orca-slicer-2.4.2.json",
    "QIDIStudio": "qidi-studio-02.07.02.60.json",
    "SnapmakerOrca": "snapmaker-orca-2.4.0.json",
}

# Process and machine scalars a saved project carries besides its slot arrays.
SCALAR_KEYS = """
    accel_to_decel_enable accel_to_decel_factor adaptive_bed_mesh_margin
    align_infill_direction_to_model alternate_extra_wall auxiliary_fan bbl_calib_mark_logo
    bbl_use_printhost bed_custom_model bed_custom_texture bed_mesh_max bed_mesh_min
    bed_mesh_probe_distance bed_temperature_formula best_object_pos bottom_shell_layers
    bottom_shell_thickness bottom_solid_infill_flow_ratio bottom_surface_density
    bottom_surface_pattern bridge_acceleration bridge_angle bridge_density bridge_flow
    bridge_no_support bridge_speed brim_ears_detection_length brim_ears_max_angle
    brim_flow_ratio brim_object_gap brim_type brim_use_efc_outline brim_width
    calib_flowrate_topinfill_special_order combine_brims cooling_tube_length
    cooling_tube_retraction counterbore_hole_bridging default_acceleration default_bed_type
    default_jerk default_junction_deviation detect_narrow_internal_solid_infill
    detect_overhang_wall detect_thin_wall disable_m73 dont_filter_internal_bridges draft_shield
    elefant_foot_compensation elefant_foot_compensation_layers elefant_foot_layers_density
    enable_arc_fitting enable_extra_bridge_layer enable_filament_ramming
    enable_long_retraction_when_cut enable_overhang_speed enable_power_loss_recovery
    enable_support enable_tower_interface_cooldown_during_tower enable_tower_interface_features
    enable_wrapping_detection enforce_support_layers ensure_vertical_shell_thickness
    exclude_object extra_loading_move extra_perimeters_on_overhangs extra_solid_infills
    extruder_clearance_dist_to_rod extruder_clearance_height_to_lid
    extruder_clearance_height_to_rod extruder_clearance_max_radius extruder_clearance_radius
    extrusion_rate_smoothing_external_perimeter_only fan_kickstart fan_speedup_overhangs
    fan_speedup_time filename_format fill_multiline filter_out_gap_fill first_layer_flow_ratio
    flush_into_infill flush_into_objects flush_into_support flush_multiplier fuzzy_skin
    fuzzy_skin_first_layer fuzzy_skin_layers_between_ripple_offset fuzzy_skin_mode
    fuzzy_skin_noise_type fuzzy_skin_octaves fuzzy_skin_persistence fuzzy_skin_point_distance
    fuzzy_skin_ripple_offset fuzzy_skin_ripples_per_layer fuzzy_skin_scale fuzzy_skin_thickness
    gap_fill_flow_ratio gap_fill_target gap_infill_speed gyroid_optimized has_scarf_joint_seam
    high_current_on_filament_swap hole_to_polyhole hole_to_polyhole_threshold
    hole_to_polyhole_twisted host_type independent_support_layer_height infill_anchor
    infill_anchor_max infill_combination infill_combination_max_layer_height infill_direction
    infill_jerk infill_lock_depth infill_overhang_angle infill_shift_step infill_wall_overlap
    initial_layer_acceleration initial_layer_flow_ratio initial_layer_infill_speed
    initial_layer_jerk initial_layer_line_width initial_layer_min_bead_width
    initial_layer_print_height initial_layer_speed initial_layer_travel_acceleration
    initial_layer_travel_jerk initial_layer_travel_speed inner_wall_acceleration
    inner_wall_flow_ratio inner_wall_jerk inner_wall_line_width inner_wall_speed
    input_shaping_damp_x input_shaping_damp_y input_shaping_emit input_shaping_freq_x
    input_shaping_freq_y input_shaping_type interface_shells interlocking_beam
    interlocking_beam_layer_count interlocking_beam_width interlocking_boundary_avoidance
    interlocking_depth interlocking_orientation internal_bridge_angle internal_bridge_density
    internal_bridge_flow internal_bridge_speed internal_bridge_support_thickness
    internal_solid_infill_acceleration internal_solid_infill_flow_ratio
    internal_solid_infill_line_width internal_solid_infill_pattern internal_solid_infill_speed
    ironing_angle ironing_angle_fixed ironing_direction ironing_expansion ironing_flow
    ironing_inset ironing_pattern ironing_spacing ironing_speed ironing_type is_infill_first
    lateral_lattice_angle_1 lateral_lattice_angle_2 layer_height line_width
    machine_load_filament_time machine_tool_change_time machine_unload_filament_time
    make_overhang_printable make_overhang_printable_angle make_overhang_printable_hole_size
    manual_filament_change master_extruder_id max_bridge_length max_resonance_avoidance_speed
    max_travel_detour_distance max_volumetric_extrusion_rate_slope
    max_volumetric_extrusion_rate_slope_segment_length min_bead_width min_feature_size
    min_length_factor min_resonance_avoidance_speed min_skirt_length min_width_top_surface
    minimum_sparse_infill_area mmu_segmented_region_interlocking_depth
    mmu_segmented_region_max_width notes nozzle_height nozzle_hrc nozzle_type nozzle_volume
    only_one_wall_first_layer only_one_wall_top ooze_prevention other_layers_print_sequence_nums
    outer_wall_acceleration outer_wall_flow_ratio outer_wall_jerk outer_wall_line_width
    outer_wall_speed overhang_1_4_speed overhang_2_4_speed overhang_3_4_speed overhang_4_4_speed
    overhang_flow_ratio overhang_reverse overhang_reverse_internal_only
    overhang_reverse_threshold overhang_totally_speed parking_pos_retraction
    part_cooling_fan_min_pwm pellet_modded_printer precise_outer_wall precise_z_height
    preferred_orientation preheat_steps preheat_time prime_tower_brim_width
    prime_tower_enable_framework prime_tower_flat_ironing prime_tower_infill_gap
    prime_tower_skip_points prime_volume print_flow_ratio print_order print_sequence
    printer_agent printer_notes printer_structure printer_technology
    printhost_authorization_type printhost_ssl_ignore_revoke process_notes purge_in_prime_tower
    raft_contact_distance raft_expansion raft_first_layer_density raft_first_layer_expansion
    raft_layers reduce_crossing_wall reduce_infill_retraction resolution resonance_avoidance
    role_base_wipe_speed role_based_wipe_speed scan_first_layer scarf_angle_threshold
    scarf_joint_flow_ratio scarf_joint_speed scarf_overhang_threshold seam_gap seam_position
    seam_slope_conditional seam_slope_entire_loop seam_slope_inner_walls seam_slope_min_length
    seam_slope_start_height seam_slope_steps seam_slope_type set_other_flow_ratios silent_mode
    single_extruder_multi_material single_extruder_multi_material_priming
    single_loop_draft_shield skeleton_infill_density skeleton_infill_line_width
    skin_infill_density skin_infill_depth skin_infill_line_width skirt_distance skirt_height
    skirt_loops skirt_speed skirt_start_angle skirt_type slice_closing_radius slicing_mode
    slow_down_layers slowdown_for_curled_perimeters small_area_infill_flow_compensation
    small_perimeter_speed small_perimeter_threshold smooth_coefficient
    smooth_speed_discontinuity_area solid_infill_direction solid_infill_filament
    solid_infill_rotate_template sparse_infill_acceleration sparse_infill_anchor
    sparse_infill_anchor_max sparse_infill_density sparse_infill_filament
    sparse_infill_flow_ratio sparse_infill_line_width sparse_infill_pattern
    sparse_infill_rotate_template sparse_infill_speed spiral_finishing_flow_ratio spiral_mode
    spiral_mode_max_xy_smoothing spiral_mode_smooth spiral_starting_flow_ratio
    staggered_inner_seams standby_temperature_delta support_air_filtration support_angle
    support_base_pattern support_base_pattern_spacing support_bottom_interface_spacing
    support_bottom_z_distance support_chamber_temp_control support_critical_regions_only
    support_expansion support_filament support_flow_ratio support_interface_bottom_layers
    support_interface_filament support_interface_flow_ratio support_interface_loop_pattern
    support_interface_not_for_body support_interface_pattern support_interface_spacing
    support_interface_speed support_interface_top_layers support_ironing support_ironing_flow
    support_ironing_pattern support_ironing_spacing support_line_width support_multi_bed_types
    support_object_first_layer_gap support_object_skip_flush support_object_xy_distance
    support_on_build_plate_only support_remove_small_overhang support_speed support_style
    support_threshold_angle support_threshold_overlap support_top_z_distance support_type
    symmetric_infill_y_axis thick_bridges thick_internal_bridges thumbnails thumbnails_format
    time_cost timelapse_type tool_change_on_wipe_tower top_area_threshold
    top_bottom_infill_wall_overlap top_one_wall_type top_shell_layers top_shell_thickness
    top_solid_infill_flow_ratio top_surface_acceleration top_surface_density top_surface_jerk
    top_surface_line_width top_surface_pattern top_surface_speed travel_acceleration travel_jerk
    travel_speed travel_speed_z tree_support_angle_slow tree_support_auto_brim
    tree_support_branch_angle tree_support_branch_angle_organic tree_support_branch_diameter
    tree_support_branch_diameter_angle tree_support_branch_diameter_organic
    tree_support_branch_distance tree_support_branch_distance_organic tree_support_brim_width
    tree_support_tip_diameter tree_support_top_rate tree_support_wall_count
    use_firmware_retraction use_relative_e_distances wall_direction wall_distribution_count
    wall_filament wall_generator wall_loops wall_maximum_deviation wall_maximum_resolution
    wall_sequence wall_transition_angle wall_transition_filter_deviation wall_transition_length
    wipe_before_external_loop wipe_on_loops wipe_speed wipe_tower_bridging wipe_tower_cone_angle
    wipe_tower_extra_flow wipe_tower_extra_rib_length wipe_tower_extra_spacing
    wipe_tower_filament wipe_tower_fillet_wall wipe_tower_max_purge_speed
    wipe_tower_no_sparse_layers wipe_tower_rib_width wipe_tower_type wipe_tower_wall_type
    wrapping_detection_layers xy_contour_compensation xy_hole_compensation z_offset
    zaa_dont_alternate_fill_direction zaa_enabled zaa_min_z zaa_minimize_perimeter_height
""".split()

MACHINE_ARRAYS = [
    "machine_max_acceleration_e", "machine_max_acceleration_extruding", "machine_max_acceleration_retracting",
    "machine_max_acceleration_travel", "machine_max_acceleration_x", "machine_max_acceleration_y",
    "machine_max_acceleration_z", "machine_max_jerk_e", "machine_max_jerk_x", "machine_max_jerk_y",
    "machine_max_jerk_z", "machine_max_speed_e", "machine_max_speed_x", "machine_max_speed_y", "machine_max_speed_z",
    "machine_min_extruding_rate", "machine_min_travel_rate",
]

# Per extruder: one value per nozzle.
EXTRUDER_ARRAYS = [
    "deretraction_speed", "long_retractions_when_cut", "retract_before_wipe", "retract_length_toolchange",
    "retract_lift_above", "retract_lift_below", "retract_restart_extra", "retract_restart_extra_toolchange",
    "retract_when_changing_layer", "retraction_distances_when_cut", "retraction_length", "retraction_minimum_travel",
    "retraction_speed", "wipe", "wipe_distance", "z_hop", "z_hop_types", "extruder_offset", "extruder_colour",
]

MATERIALS = ["material:pla", "material:petg", "material:pla", "material:abs"]
COLOURS = ["#F2F2F2", "#1F4E9C", "#C12E1F", "#2B2B2B"]


def load_target(slicer_id):
    path = Path(zm.__file__).parent / "zorvik_metadata_data" / "translations" / "targets" / TARGET_FILES[slicer_id]
    return json.loads(path.read_text(encoding="utf-8"))


def scalar_value(key, index):
    if key.endswith("_speed"):
        return str(40 + index % 200)
    if "acceleration" in key:
        return str(500 * (1 + index % 20))
    if key.endswith("_width") or key.endswith("_distance"):
        return "0.42"
    if key.startswith(("enable_", "is_", "has_")) or key.endswith("_enable"):
        return "0"
    return str(index % 9)


def machine_binding(target, machine_uid=None):
    bindings = target["machine_bindings"]
    if machine_uid is None:
        return bindings[0]
    return next(entry for entry in bindings if entry["machine_uid"] == machine_uid)


def plate_binding(target, binding):
    supported = binding.get("supported_build_plate_uids")
    for plate in target["build_plate_bindings"]:
        if plate["project_value"] == "Textured PEI Plate" and (supported is None or plate["build_plate_uid"] in supported):
            return plate
    raise LookupError("no textured plate")


def material_binding(target, binding, material_uid):
    return next(
        entry
        for entry in target["material_bindings"]
        if entry["material_uid"] == material_uid
        and entry["machine_uid"] == binding["machine_uid"]
        and entry["nozzle_uid"] == binding["nozzle_uid"]
    )


def array_rules(target):
    return target["package_dialect"]["filament_snapshot"]["array_rules"]


def slot_value(key, slot, natives, binding):
    """The value one slot of a saved project holds for a per-slot key."""
    native = natives[slot % len(natives)]
    special = {
        "filament_settings_id": native["native_profile_id"],
        "filament_type": native["native_material_type"],
        "filament_ids": native["native_filament_id"],
        "filament_vendor": native["native_vendor"],
        "filament_colour": COLOURS[slot % len(COLOURS)],
        "default_filament_colour": "",
        "filament_start_gcode": "; filament start gcode\n",
        "filament_end_gcode": "; filament end gcode \n",
        "nozzle_temperature": str(215 + 5 * slot),
        "nozzle_temperature_initial_layer": str(220 + 5 * slot),
        "filament_extruder_variant": "Direct Drive Standard",
        "filament_compatible_printers": binding["source_profile_name"],
    }
    return special.get(key, str(1 + slot))


def saved_project(slicer_id, slots=4, scale=1, machine_uid=None):
    """(target, request base, project): a saved project for the target's first (or named) machine."""
    target = load_target(slicer_id)
    binding = machine_binding(target, machine_uid)
    plate = plate_binding(target, binding)
    natives = [material_binding(target, binding, uid) for uid in MATERIALS]
    nozzles = len(binding["nozzle_diameter"])

    project = {}
    for index, key in enumerate(SCALAR_KEYS * scale):
        project[key if index < len(SCALAR_KEYS) else "%s_%d" % (key, index // len(SCALAR_KEYS))] = scalar_value(key, index)
    for key in MACHINE_ARRAYS:
        project[key] = ["20000", "20000"]
    for key in EXTRUDER_ARRAYS:
        project[key] = ["0.8"] * nozzles
    # Slicers that keep a purge multiplier per nozzle save it as an array.
    for key, value in target["package_dialect"]["flush_volume_defaults"]["nozzle_multipliers"].items():
        project[key] = [value] * nozzles
    for rule in array_rules(target):
        if rule.get("merged_only"):
            continue
        for key in rule["keys"]:
            if rule["selection"] == "matrix":
                project[key] = ["0" if row == column else "280" for row in range(slots) for column in range(slots)]
            elif rule["selection"] == "slot_index":
                project[key] = [str(slot + 1) for slot in range(slots) for _ in range(rule["group_size"])]
            elif key == "flush_volumes_vector":
                project[key] = ["140"] * (2 * slots)
            else:
                project[key] = [slot_value(key, slot, natives, binding) for slot in range(slots)
                                for _ in range(rule["group_size"])]
    project.update({
        "name": "project_settings",
        "from": "project",
        "version": binding["source_version"],
        "printer_model": binding["printer_model"],
        "nozzle_diameter": binding["nozzle_diameter"],
        "printer_settings_id": binding["source_profile_name"],
        "printer_variant": binding["nozzle_diameter"][0],
        "print_settings_id": "0.20mm Standard",
        "default_print_profile": "0.20mm Standard",
        "default_filament_profile": [project["filament_settings_id"][0]],
        "curr_bed_type": plate["project_value"],
        "printable_area": ["0x0", "256x0", "256x256", "0x256"],
        "printable_height": "250",
        "bed_exclude_area": ["0x0", "18x0", "18x28", "0x28"],
        "inherits_group": [""] * (slots + 2),
        "enable_prime_tower": "1",
        "prime_tower_width": "35",
        "wipe_tower_rotation_angle": "0",
        "wipe_tower_x": ["165"],
        "wipe_tower_y": ["216"],
        "different_settings_to_system": [
            "layer_height;wall_loops",
            *(["filament_flow_ratio;nozzle_temperature", "", "filament_max_volumetric_speed;pressure_advance", ""]
              * slots)[:slots],
            "printable_height",
        ],
    })
    request = {
        "slicer_id": target["target_contract"]["slicer_id"],
        "application_version": target["target_contract"]["application_version"],
        "machine_uid": binding["machine_uid"],
        "nozzle_uid": binding["nozzle_uid"],
        "build_plate_uid": plate["build_plate_uid"],
    }
    return target, request, project


@pytest.fixture(scope="module")
def bambu():
    """The BambuStudio X1 Carbon 0.4 saved project and the request that binds it as saved."""
    _, request, project = saved_project("BambuStudio")
    return request, project
