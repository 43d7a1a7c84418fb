"""Per-slot keys a saved project carries beyond those its filament presets set, per target slicer.

Read from real saves (the key names and their one-value-or-one-group-per-slot shape): BambuStudio
02.08.00.50 and 02.06.00.51, OrcaSlicer 2.4.0-alpha, FlashStudio 1.7.6 and Snapmaker Orca 2.3.4.
The array rules carry them onto the output slots like the preset keys; keys that say which
extruder or nozzle a slot prints with are kept from the default slot. Keys whose length per slot
differs between saves of one slicer (BambuStudio's filament_dev_ams_drying_ams_limitations) are
left out: a rule would refuse the saves that do not fit it.
"""

# Filament settings: each output slot takes its source material's values.
MATERIAL_KEYS = {
    "BambuStudio": [
        "additional_fan_full_speed_layer", "close_additional_fan_first_x_layers",
        "cooling_perimeter_transition_distance", "cooling_slowdown_logic", "filament_adaptive_volumetric_speed",
        "filament_bridge_speed", "filament_change_length_nc", "filament_colour_type", "filament_cooling_before_tower",
        "filament_dev_ams_drying_heat_distortion_temperature",
        "filament_dev_chamber_drying_bed_temperature", "filament_dev_chamber_drying_time",
        "filament_dev_drying_cooling_temperature", "filament_dev_drying_softening_temperature",
        "filament_enable_overhang_speed", "filament_extruder_compatibility", "filament_flush_temp_fast",
        "filament_is_mixed", "filament_metal_stickiness", "filament_mixed_components", "filament_mixed_gradient",
        "filament_mixed_gradient_curve", "filament_mixed_gradient_per_part", "filament_mixed_gradient_range",
        "filament_mixed_sublayer_ratios", "filament_multi_colour", "filament_overhang_1_4_speed",
        "filament_overhang_2_4_speed", "filament_overhang_3_4_speed", "filament_overhang_4_4_speed",
        "filament_overhang_totally_speed", "filament_pre_cooling_temperature_nc",
        "filament_preheat_temperature_delta", "filament_prime_volume_nc", "filament_ramming_travel_time_nc",
        "filament_ramming_volumetric_speed_nc", "filament_retract_length_nc",
        "filament_tower_interface_pre_extrusion_dist", "filament_tower_interface_pre_extrusion_length",
        "filament_tower_interface_print_temp", "filament_tower_interface_purge_volume", "filament_tower_ironing_area",
        "filament_velocity_adaptation_factor", "first_x_layer_fan_speed", "first_x_layer_part_fan_speed",
        "ironing_fan_speed", "no_slow_down_for_cooling_on_outwalls", "override_process_overhang_speed",
        "volumetric_speed_coefficients",
    ],
    "OrcaSlicer": [
        "filament_adaptive_volumetric_speed", "filament_adhesiveness_category", "filament_change_extrusion_role_gcode",
        "filament_change_length", "filament_colour_type", "filament_cooling_before_tower",
        "filament_extruder_variant", "filament_flush_temp", "filament_flush_volumetric_speed",
        "filament_ironing_flow", "filament_ironing_inset", "filament_ironing_spacing", "filament_ironing_speed",
        "filament_multi_colour", "filament_printable", "filament_tower_interface_pre_extrusion_dist",
        "filament_tower_interface_pre_extrusion_length", "filament_tower_interface_print_temp",
        "filament_tower_interface_purge_volume", "filament_tower_ironing_area",
    ],
    "FlashStudio": [
        "filament_adaptive_volumetric_speed", "filament_adhesiveness_category", "filament_change_length",
        "filament_colour_type", "filament_extruder_variant", "filament_flush_temp",
        "filament_flush_volumetric_speed", "filament_ironing_flow", "filament_ironing_inset",
        "filament_ironing_spacing", "filament_ironing_speed", "filament_multi_colour", "filament_printable",
        "filament_tower_interface_pre_extrusion_dist", "filament_tower_interface_pre_extrusion_length",
        "filament_tower_interface_print_temp", "filament_tower_interface_purge_volume", "filament_tower_ironing_area",
    ],
    "SnapmakerOrca": [
        "filament_multi_colour", "filament_retract_length_toolchange", "filament_retract_restart_extra_toolchange",
        "graphic_effect_plate_temp", "graphic_effect_plate_temp_initial_layer",
    ],
    # Their saves hold no multi-colour list, but a composed palette writes one per slot.
    "QIDIStudio": ["filament_multi_colour"],
    "ElegooSlicer": ["filament_multi_colour"],
    "AnycubicSlicerNext": ["filament_multi_colour"],
}

# Filament keys whose length differs between saves of one slicer (3 entries for 2 slots in one
# save, 1 per slot in another): no rule names them, so no save is refused for its shape.
VARIABLE_LENGTH_KEYS = {"BambuStudio": ["filament_dev_ams_drying_ams_limitations"]}

# Extruder and nozzle assignments: every output slot keeps the default slot's.
ASSIGNMENT_KEYS = {
    "BambuStudio": ["filament_nozzle_map", "filament_volume_map"],
    "OrcaSlicer": ["filament_map"],
    "FlashStudio": ["filament_map"],
}

# Identity keys the saves hold beside their presets' settings, and the shape they hold them in:
# "preset_filament_id" (each slot's preset filament_id), "empty_slot_parents" (an empty parent for the
# process, each slot and the machine: the presets are system presets), a one-text array (that text
# once per slot: the notes, the colour type, and the extruder, nozzle and volume a slot is mapped to,
# as a project of one-colour slots on the first extruder saves them), or a text saved once.
_ORCA_IDENTITY = {"filament_ids": "preset_filament_id", "filament_notes": [""]}
SAVED_IDENTITY_KEYS = {
    "BambuStudio": {"filament_ids": "preset_filament_id", "filament_notes": "",
                    "inherits_group": "empty_slot_parents", "filament_colour_type": ["1"], "filament_map": ["1"],
                    "filament_nozzle_map": ["0"], "filament_volume_map": ["0"]},
    "QIDIStudio": {"filament_ids": "preset_filament_id", "filament_notes": "",
                   "inherits_group": "empty_slot_parents"},
    "OrcaSlicer": {**_ORCA_IDENTITY, "inherits_group": "empty_slot_parents", "filament_colour_type": ["1"],
                   "filament_map": ["1"]},
    "ElegooSlicer": {**_ORCA_IDENTITY, "inherits_group": "empty_slot_parents"},
    "FlashStudio": {**_ORCA_IDENTITY, "inherits_group": "empty_slot_parents", "filament_colour_type": ["1"],
                    "filament_map": ["1"]},
    # The Anycubic and Snapmaker saves hold no inherits_group.
    "AnycubicSlicerNext": _ORCA_IDENTITY,
    "SnapmakerOrca": _ORCA_IDENTITY,
}

# Saves that number their slots in filament_self_index.
SLOT_INDEX_SLICERS = {"OrcaSlicer", "FlashStudio"}

# Per-slot filament G-code a save carries even where no preset sets it (empty): a native preset
# must manage it, or the native material road would refuse every such save as non-portable.
NATIVE_GCODE_KEYS = {"OrcaSlicer": ["filament_change_extrusion_role_gcode"]}
