"""Values of the packaged native profiles: roots, family presets and the machine presets' own values."""
from filament_keys import (
    BBL_SLOT_KEYS, FAMILY_VALUES, GENERIC_VALUES, ORCA_SLOT_KEYS, QDT_SLOT_KEYS, SLOT_KEYS_BY_SLICER,
    SLOT_KEYS_NOT_IN_PRESETS,
)
from hardware import PER_EXTRUDER_PROCESS_FAMILIES

SLOT_KEYS = {"bbl": BBL_SLOT_KEYS, "qdt": QDT_SLOT_KEYS, "orca": ORCA_SLOT_KEYS}


def per_extruder_wrap(target):
    """How a process speed or acceleration is stored: one value per extruder, or a plain scalar."""
    if target["family"] in PER_EXTRUDER_PROCESS_FAMILIES:
        return lambda value: [value]
    return lambda value: value


def slot_values(keys, *layers):
    """One-element arrays for every key of the family, taken from the last layer that has it."""
    out = {}
    for key in keys:
        for layer in layers:
            if key in layer:
                out[key] = [layer[key]]
    return out


def preset_keys(target):
    keys = SLOT_KEYS[target["family"]] + SLOT_KEYS_BY_SLICER.get(target["slicer_id"], [])
    return [k for k in keys if k not in SLOT_KEYS_NOT_IN_PRESETS]


def filament_start_gcode(target, material):
    if target["family"] == "bbl":
        return ("; filament start gcode\n{if  (bed_temperature[current_extruder] >55)||"
                "(bed_temperature_initial_layer[current_extruder] >55)}M106 P3 S200\n"
                "{elsif(bed_temperature[current_extruder] >50)||(bed_temperature_initial_layer[current_extruder] >50)}"
                "M106 P3 S150\n{endif}\n{if activate_air_filtration[current_extruder] && support_air_filtration}\n"
                "M106 P3 S{during_print_exhaust_fan_speed_num[current_extruder]} \n{endif}")
    if material in ("abs", "pet_cf"):
        return "; filament start gcode\nM106 P3 S0\n{if activate_air_filtration[current_extruder]}M106 P2 S{during_print_exhaust_fan_speed_num[current_extruder]}{endif}\n"
    return "; filament start gcode\n"


PER_EXTRUDER_DEFAULTS = {
    "deretraction_speed": "30", "retraction_length": "0.8", "retraction_speed": "30",
    "retraction_minimum_travel": "1", "retract_when_changing_layer": "1", "retract_before_wipe": "70%",
    "retract_restart_extra": "0", "retract_length_toolchange": "2", "retract_restart_extra_toolchange": "0",
    "wipe": "1", "wipe_distance": "2", "z_hop": "0.4", "z_hop_types": "Auto Lift", "retract_lift_above": "0",
    "retract_lift_below": "0", "long_retractions_when_cut": "0", "retraction_distances_when_cut": "18",
    "extruder_colour": "#018001", "extruder_offset": "0x0",
}


def machine_root(target, name):
    def per_extruder(value):
        return [value]

    root = {
        "type": "machine", "name": name, "from": "system", "instantiation": "false",
        "printer_technology": "FFF", "gcode_flavor": "klipper" if target["family"] != "bbl" else "marlin",
        **{key: per_extruder(value) for key, value in PER_EXTRUDER_DEFAULTS.items()},
        "enable_long_retraction_when_cut": "0", "max_layer_height": per_extruder("0.28"),
        "min_layer_height": per_extruder("0.08"), "machine_max_acceleration_e": ["5000", "5000"],
        "machine_max_acceleration_extruding": ["20000", "20000"],
        "machine_max_acceleration_retracting": ["5000", "5000"],
        "machine_max_acceleration_travel": ["9000", "9000"], "machine_max_acceleration_x": ["20000", "20000"],
        "machine_max_acceleration_y": ["20000", "20000"], "machine_max_acceleration_z": ["500", "200"],
        "machine_max_jerk_e": ["2.5", "2.5"], "machine_max_jerk_x": ["9", "9"], "machine_max_jerk_y": ["9", "9"],
        "machine_max_jerk_z": ["3", "3"], "machine_max_speed_e": ["30", "30"], "machine_max_speed_x": ["500", "200"],
        "machine_max_speed_y": ["500", "200"], "machine_max_speed_z": ["20", "20"],
        "machine_min_extruding_rate": ["0", "0"], "machine_min_travel_rate": ["0", "0"],
        "machine_pause_gcode": "M400 U1", "single_extruder_multi_material": "1",
        "silent_mode": "0", "use_relative_e_distances": "1", "use_firmware_retraction": "0",
        "scan_first_layer": "0", "auxiliary_fan": "0", "bed_custom_texture": "", "bed_custom_model": "",
        "thumbnails": "96x96/PNG, 300x300/PNG" if target["family"] != "bbl" else "",
        "printer_notes": "", "purge_in_prime_tower": "1", "enable_filament_ramming": "1",
        "machine_load_filament_time": "29", "machine_unload_filament_time": "28",
        "nozzle_height": "4.76", "extruder_clearance_height_to_rod": "36",
        "extruder_clearance_height_to_lid": "90", "extruder_clearance_radius": "57",
    }
    if target["family"] == "bbl":
        root.update({
            "extruder_type": ["Direct Drive"], "extruder_variant_list": ["Direct Drive Standard"],
            "printer_extruder_id": ["1"], "printer_extruder_variant": ["Direct Drive Standard"],
            "default_nozzle_volume_type": ["Standard"], "nozzle_volume_type": ["Standard"],
            "nozzle_volume": ["107"], "flush_multiplier": ["1"], "grab_length": ["17.4"],
            "extruder_printable_area": [], "extruder_printable_height": [], "head_wrap_detect_zone": [],
        })
    return root


def machine_gcode(machine):
    return {"machine_start_gcode": machine["start"].replace("{model}", machine["model"]),
            "machine_end_gcode": machine["end"], "change_filament_gcode": machine["change"],
            "layer_change_gcode": machine["layer"], "before_layer_change_gcode": ";BEFORE_LAYER_CHANGE\n;[layer_z]\nG92 E0\n"}

# Machine keys that Bambu Studio and QIDIStudio keep once per extruder beyond the retraction set.
PER_EXTRUDER_MACHINE_KEYS = {"bbl": {"nozzle_type"}, "qdt": {"nozzle_type", "support_air_filtration"}}


def machine_values(target, machine, nozzle, root):
    """The machine preset's own values: its physics shaped as the root profile stores each key."""
    extruders = machine.get("extruders", 1)
    physics = {**machine["physics"], **machine.get("nozzle_physics", {}).get(nozzle, {})}
    values = {}
    if extruders > 1:
        values.update({key: [value] * extruders for key, value in PER_EXTRUDER_DEFAULTS.items()})
        values.update({"single_extruder_multi_material": "0", "manual_filament_change": "0"})
    per_extruder = PER_EXTRUDER_MACHINE_KEYS.get(target["family"], set())
    for key, value in physics.items():
        shape = root.get(key)
        if isinstance(value, tuple):
            values[key] = list(value)
        elif not isinstance(value, list) and (key in per_extruder or (isinstance(shape, list) and len(shape) == 1)):
            values[key] = [value] * extruders
        else:
            values[key] = value
    values.update({
        "printer_model": machine["model"], "printer_variant": nozzle, "nozzle_diameter": [nozzle] * extruders,
        "setting_id": machine["setting_ids"][nozzle],
    })
    if not target["gcode_templates"]:
        values.update(machine_gcode(machine))
    return values


MACHINE_COMMON = {"fan_speedup_time": "0.5", "fan_kickstart": "0", "time_lapse_gcode": "",
                  "bed_temperature_formula": "by_first_filament", "best_object_pos": "0.5x0.5"}


def machine_ancestor(target, name, parent):
    """An abstract machine preset between a root and the machine presets: the family's shared values."""
    profile = {"type": "machine", "name": name, "inherits": parent, "from": "system", "instantiation": "false"}
    if name.endswith("_common") or name in ("fdm_U1", "fdm_toolchanger", "fdm_idex"):
        profile.update(MACHINE_COMMON)
        if target["family"] == "bbl":
            profile["upward_compatible_machine"] = []
    return profile


PROCESS_COMMON = {"outer_wall_acceleration": "5000", "travel_speed": "500", "enable_overhang_speed": "1"}


def process_ancestor(target, name, parent):
    """An abstract process preset; "..._common" ones carry the family's shared speeds."""
    if parent is None:
        return process_root(target, name)
    profile = {"type": "process", "name": name, "inherits": parent, "from": "system", "instantiation": "false"}
    if name.endswith("_common"):
        wrap = per_extruder_wrap(target)
        profile.update({key: wrap(value) for key, value in PROCESS_COMMON.items()})
    return profile


# Family presets by the material word of their name; ASA shares the ABS family's values.
FAMILY_OF = {"pla": "pla", "pet": "pet", "petg": "pet", "abs": "abs", "asa": "abs", "tpu": "tpu"}


def filament_ancestor(target, name, parent):
    """A root (fdm_filament_common...) or family (fdm_filament_<material>...) filament preset."""
    keys = preset_keys(target)
    word = name.removeprefix("fdm_filament_").removesuffix("_generic")
    profile = {"type": "filament", "name": name, "from": "system", "instantiation": "false"}
    if word == "common":
        profile.update({"compatible_printers": [], **slot_values(keys, GENERIC_VALUES)})
        if target["variant_aware"]:
            # Every Bambu Studio filament preset carries its extruder variant list.
            profile.update({"filament_extruder_variant": ["Direct Drive Standard"], "filament_flush_temp": ["0"],
                            "filament_flush_volumetric_speed": ["0"]})
        return profile
    profile["inherits"] = parent
    values = dict(FAMILY_VALUES[FAMILY_OF[word]])
    if word == "asa":
        values["filament_type"] = "ASA"
    profile.update(slot_values(keys, values))
    if target["family"] == "bbl" and FAMILY_OF[word] in ("pla", "pet"):
        # Drying data the printer firmware reads; never a slice setting.
        profile["filament_dev_ams_drying_time"] = ["12", "12", "12", "12"]
        profile["filament_dev_ams_drying_temperature"] = ["55", "55", "55", "55"]
    return profile


def process_settings(target, nozzle, layer, quality):
    width = {"0.4": "0.42", "0.6": "0.62"}[nozzle]
    speeds = {"Fine": ("150", "200", "200"), "Optimal": ("200", "300", "270"), "Standard": ("200", "300", "270"),
              "Draft": ("200", "300", "300")}[quality]
    wrap = per_extruder_wrap(target)
    settings = {
        "layer_height": layer, "initial_layer_print_height": "0.3" if nozzle == "0.6" else "0.2",
        "line_width": width, "outer_wall_line_width": width, "inner_wall_line_width": width,
        "sparse_infill_line_width": width, "internal_solid_infill_line_width": width,
        "top_surface_line_width": width, "support_line_width": width,
        "initial_layer_line_width": {"0.4": "0.5", "0.6": "0.62"}[nozzle],
        "outer_wall_speed": wrap(speeds[0]), "inner_wall_speed": wrap(speeds[1]),
        "sparse_infill_speed": wrap(speeds[2]), "top_shell_layers": "7" if quality == "Fine" else "5",
        "bottom_shell_layers": "5" if quality == "Fine" else "3",
        "wall_loops": "2",
        "support_top_z_distance": layer, "support_bottom_z_distance": layer,
    }
    if quality == "Fine":
        settings["seam_position"] = "aligned"
        settings["ironing_type"] = "no ironing"
    return settings


def process_root(target, name):
    wrap = per_extruder_wrap(target)
    root = {
        "type": "process", "name": name, "from": "system", "instantiation": "false",
        "adaptive_layer_height": "0", "bottom_shell_layers": "3", "bottom_shell_thickness": "0",
        "bottom_surface_pattern": "monotonic", "bridge_flow": "1", "bridge_speed": wrap("50"),
        "brim_object_gap": "0.1", "brim_type": "auto_brim", "brim_width": "5", "detect_overhang_wall": "1",
        "detect_thin_wall": "0", "draft_shield": "disabled", "elefant_foot_compensation": "0.15",
        "enable_arc_fitting": "1", "enable_prime_tower": "1", "enable_support": "0",
        "gap_infill_speed": wrap("250"), "infill_direction": "45", "infill_wall_overlap": "15%",
        "initial_layer_speed": wrap("50"), "initial_layer_infill_speed": wrap("105"),
        "inner_wall_speed": wrap("300"), "internal_solid_infill_speed": wrap("250"),
        "interface_shells": "0", "ironing_flow": "10%", "ironing_spacing": "0.15", "ironing_speed": "30",
        "ironing_type": "no ironing", "layer_height": "0.2", "initial_layer_print_height": "0.2",
        "max_travel_detour_distance": "0", "minimum_sparse_infill_area": "15", "only_one_wall_top": "1",
        "outer_wall_speed": wrap("200"), "overhang_1_4_speed": wrap("0"), "overhang_2_4_speed": wrap("50"),
        "overhang_3_4_speed": wrap("30"), "overhang_4_4_speed": wrap("10"),
        "prime_tower_width": "35", "prime_tower_brim_width": "3", "prime_volume": "45",
        "print_sequence": "by layer", "raft_layers": "0", "reduce_crossing_wall": "0",
        "reduce_infill_retraction": "1", "resolution": "0.012", "seam_position": "aligned",
        "skirt_distance": "2", "skirt_height": "1", "skirt_loops": "0", "sparse_infill_density": "15%",
        "sparse_infill_pattern": "grid", "sparse_infill_speed": wrap("270"), "spiral_mode": "0",
        "standby_temperature_delta": "-5", "support_angle": "0", "support_base_pattern": "default",
        "support_base_pattern_spacing": "2.5", "support_interface_bottom_layers": "2",
        "support_interface_pattern": "auto", "support_interface_spacing": "0.5",
        "support_interface_speed": wrap("80"), "support_interface_top_layers": "2",
        "support_object_xy_distance": "0.35", "support_on_build_plate_only": "0", "support_speed": wrap("150"),
        "support_style": "default", "support_threshold_angle": "30", "support_type": "normal(auto)",
        "timelapse_type": "0", "top_shell_layers": "5", "top_shell_thickness": "1",
        "top_surface_pattern": "monotonicline", "top_surface_speed": wrap("200"),
        "travel_speed": wrap("500"), "tree_support_branch_angle": "45", "tree_support_wall_count": "0",
        "wall_generator": "classic", "wall_infill_order": "inner wall/outer wall/infill", "wall_loops": "2",
        "wipe_tower_x": ["165"], "wipe_tower_y": ["250"], "wipe_tower_rotation_angle": "0",
        "wipe_tower_no_sparse_layers": "0", "xy_contour_compensation": "0", "xy_hole_compensation": "0",
        "default_acceleration": wrap("10000"), "outer_wall_acceleration": wrap("5000"),
        "inner_wall_acceleration": wrap("0"), "travel_acceleration": wrap("10000"),
        "top_surface_acceleration": wrap("2000"), "initial_layer_acceleration": wrap("500"),
        "flush_into_infill": "0", "flush_into_objects": "0", "flush_into_support": "1",
        "fuzzy_skin": "none", "fuzzy_skin_thickness": "0.3", "fuzzy_skin_point_distance": "0.8",
    }
    if target["family"] == "bbl":
        root.update({"prime_tower_rib_wall": "1", "prime_tower_rib_width": "8",
                     "prime_tower_extra_rib_length": "0", "prime_tower_fillet_wall": "1",
                     "prime_tower_infill_gap": "150%", "print_extruder_id": ["1"],
                     "print_extruder_variant": ["Direct Drive Standard"]})
    elif target["family"] == "qdt":
        # QIDIStudio keeps the Bambu prime tower without ribs and without OrcaSlicer's tower keys.
        root.update({"print_extruder_id": ["1"], "prime_tower_enable_framework": "0"})
    else:
        root.update({"precise_outer_wall": "0", "wipe_tower_wall_type": "rectangle",
                     "wipe_tower_rib_width": "8", "wipe_tower_extra_rib_length": "0",
                     "wipe_tower_fillet_wall": "1", "wipe_tower_cone_angle": "0",
                     "wipe_tower_extra_spacing": "100%", "wipe_tower_bridging": "10",
                     "wipe_tower_max_purge_speed": "90", "wall_sequence": "inner wall/outer wall",
                     "gcode_label_objects": "1", "exclude_object": "1"})
    return root
