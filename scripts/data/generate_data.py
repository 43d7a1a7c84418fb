#!/usr/bin/env python3
"""Writes the packaged data directory zorvik_metadata_data/ from the tables of this folder.

Run from anywhere: python3 scripts/data/generate_data.py
The output is committed; the module reads the JSON files, never this script.
"""
import json
import shutil
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import contracts  # noqa: E402
import dialects  # noqa: E402
import metadata  # noqa: E402
from filament_keys import (  # noqa: E402
    BBL_SLOT_KEYS, CANONICAL_MATERIALS, FAMILY_VALUES, GENERIC_VALUES, MATERIAL_FAMILY,
    MATERIAL_VALUES, ORCA_SLOT_KEYS, PRODUCT_VALUES, QDT_SLOT_KEYS, SLOT_KEYS_NOT_IN_PRESETS,
)
from hardware import (  # noqa: E402
    BUILD_PLATE_NAMES, NOZZLE_NAMES, PER_EXTRUDER_PROCESS_FAMILIES, PROCESS_LADDER, PRUSA_TARGET, TARGETS,
)
import option_inventory  # noqa: E402
import prusa3  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]
DATA = ROOT / "zorvik_metadata_data"
SOURCES = DATA / "native_project_sources"

SLOT_KEYS = {"bbl": BBL_SLOT_KEYS, "qdt": QDT_SLOT_KEYS, "orca": ORCA_SLOT_KEYS}
VENDOR_NAMES = {
    "Bambu": "Bambu Lab", "Generic": "Generic", "QIDI": "QIDI", "Elegoo": "Elegoo",
    "Anycubic": "Anycubic", "Flashforge": "Flashforge", "Snapmaker": "Snapmaker",
}
NOZZLE_UIDS = {"0.4": "nozzle:0.4mm", "0.6": "nozzle:0.6mm"}


def write_json(path, value):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(value, indent=2, ensure_ascii=False) + "\n", encoding="utf-8")


def per_extruder_wrap(target):
    """How a process speed or acceleration is stored: one value per extruder, or a plain scalar."""
    if target["family"] in PER_EXTRUDER_PROCESS_FAMILIES:
        return lambda value: [value]
    return lambda value: value


def stem(target):
    return target["filename"][: -len(".json")]


class ProfileTree:
    """The profile files of one target with their recorded inheritance and include edges."""

    def __init__(self, base):
        self.base = base
        self.files = {}
        self.paths = {}

    def add(self, vendor, kind, profile):
        path = f"{self.base}/{vendor}/{kind}/{profile['name']}.json"
        if path in self.files and self.files[path] != profile:
            raise ValueError(f"two different profiles at {path}")
        self.files[path] = profile
        self.paths[(vendor, kind, profile["name"])] = path
        return path

    def references(self):
        refs = {}
        for path, profile in self.files.items():
            vendor, kind = path.split("/")[1:3]
            edges = {}
            if profile.get("inherits"):
                edges["inherits:" + profile["inherits"]] = self.lookup(vendor, kind, profile["inherits"])
            includes = profile.get("include", [])
            for name in [includes] if isinstance(includes, str) else includes:
                edges["include:" + name] = self.lookup(vendor, kind, name)
            if edges:
                refs[path] = edges
        return refs

    def lookup(self, vendor, kind, name):
        for (v, k, n), path in self.paths.items():
            if k == kind and n == name and v == vendor:
                return path
        raise KeyError(f"no {kind} profile '{name}' for {vendor}")


def slot_values(keys, *layers):
    """One-element arrays for every key of the family, taken from the last layer that has it."""
    out = {}
    for key in keys:
        for layer in layers:
            if key in layer:
                out[key] = [layer[key]]
    return out


def preset_keys(target):
    return [k for k in SLOT_KEYS[target["family"]] if k not in SLOT_KEYS_NOT_IN_PRESETS]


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


def build_filaments(tree, target, machine, compatible):
    """Adds the filament presets of one machine's filament set; returns their names and paths.

    `compatible` maps a preset name to every machine preset whose filament set offers it.
    """
    vendor = machine.get("filament_vendor", machine.get("vendor", target["vendor_dir"]))
    keys = preset_keys(target)
    common = {"type": "filament", "name": "fdm_filament_common", "from": "system", "instantiation": "false",
              "compatible_printers": [], **slot_values(keys, GENERIC_VALUES)}
    tree.add(vendor, "filament", common)
    if target["family"] == "bbl":
        tree.add(vendor, "filament", {
            "type": "filament", "name": "fdm_filament_template_direct_single", "from": "system",
            "instantiation": "false", "filament_extruder_variant": ["Direct Drive Standard"],
            "filament_flush_temp": ["0"], "filament_flush_volumetric_speed": ["0"],
        })
    options = []
    for name, material, filament_id, product in machine["filaments"][1]:
        family = MATERIAL_FAMILY[material]
        family_name = f"fdm_filament_{family}"
        family_profile = {"type": "filament", "name": family_name, "inherits": "fdm_filament_common",
                          "from": "system", "instantiation": "false",
                          **slot_values(keys, FAMILY_VALUES[family])}
        if target["family"] == "bbl" and family in ("pla", "pet"):
            # Drying data the printer firmware reads; never a slice setting.
            family_profile["filament_dev_ams_drying_time"] = ["12", "12", "12", "12"]
            family_profile["filament_dev_ams_drying_temperature"] = ["55", "55", "55", "55"]
        tree.add(vendor, "filament", family_profile)
        brand = product.split(" ")[0]
        product_values = {"filament_vendor": VENDOR_NAMES.get(brand, brand), **MATERIAL_VALUES[material],
                          **PRODUCT_VALUES.get((target["slicer_id"], product), {})}
        leaf_values = {"filament_start_gcode": filament_start_gcode(target, material)}
        parent = family_name
        if name != product and vendor != "OrcaFilamentLibrary":
            base = {"type": "filament", "name": f"{product} @base", "inherits": family_name, "from": "system",
                    "filament_id": filament_id, "instantiation": "false",
                    **slot_values(keys, product_values)}
            tree.add(vendor, "filament", base)
            parent = base["name"]
        else:
            leaf_values.update(product_values)
        leaf = {"type": "filament", "name": name, "inherits": parent, "from": "system",
                "setting_id": "GFS" + filament_id[-3:], "instantiation": "true"}
        if parent == family_name:
            leaf["filament_id"] = filament_id
        leaf.update(slot_values(keys, leaf_values))
        if target["family"] == "bbl":
            leaf["include"] = ["fdm_filament_template_direct_single"]
        leaf["compatible_printers"] = compatible[name]
        options.append((name, material, filament_id, tree.add(vendor, "filament", leaf)))
    return options


PER_EXTRUDER_DEFAULTS = {
    "deretraction_speed": "30", "retraction_length": "0.8", "retraction_speed": "30",
    "retraction_minimum_travel": "1", "retract_when_changing_layer": "1", "retract_before_wipe": "70%",
    "retract_restart_extra": "0", "retract_length_toolchange": "2", "retract_restart_extra_toolchange": "0",
    "wipe": "1", "wipe_distance": "2", "z_hop": "0.4", "z_hop_types": "Auto Lift", "retract_lift_above": "0",
    "retract_lift_below": "0", "long_retractions_when_cut": "0", "retraction_distances_when_cut": "18",
    "extruder_colour": "#018001", "extruder_offset": "0x0",
}


def machine_root(target):
    def per_extruder(value):
        return [value]

    root = {
        "type": "machine", "name": target["machine_root"], "from": "system", "instantiation": "false",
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


def machine_leaf(target, machine, nozzle, preset, default_process, default_filament):
    extruders = machine.get("extruders", 1)
    leaf = {
        "type": "machine", "name": preset, "inherits": machine["common"], "from": "system",
        "setting_id": machine["setting_ids"][nozzle], "instantiation": "true",
        "nozzle_diameter": [nozzle] * extruders, "printer_model": machine["model"], "printer_variant": nozzle,
        "printable_area": machine["area"], "printable_height": machine["height"],
        "bed_exclude_area": machine["exclude"], "printer_structure": machine["structure"],
        "support_chamber_temp_control": machine["chamber"],
        # Bambu Studio and QIDIStudio keep the nozzle type per extruder; QIDIStudio the air filtration too.
        "support_air_filtration": [machine["filtration"]] if target["family"] == "qdt" else machine["filtration"],
        "nozzle_type": [machine["nozzle_type"]] if target["family"] in PER_EXTRUDER_PROCESS_FAMILIES
        else machine["nozzle_type"],
        "default_print_profile": default_process, "default_filament_profile": [default_filament],
        "max_layer_height": [f"{float(nozzle) * 0.75:.2f}".rstrip("0")] * extruders,
        "min_layer_height": [f"{float(nozzle) * 0.2:.2f}".rstrip("0")] * extruders,
    }
    if nozzle == "0.6":
        leaf["retraction_length"] = ["1.4"] * extruders
    if target["gcode_include"]:
        leaf["include"] = [f"{machine['model']} template gcode"]
    else:
        leaf.update(machine_gcode(machine))
    return leaf


def machine_gcode(machine):
    return {"machine_start_gcode": machine["start"].replace("{model}", machine["model"]),
            "machine_end_gcode": machine["end"], "change_filament_gcode": machine["change"],
            "layer_change_gcode": machine["layer"], "before_layer_change_gcode": ";BEFORE_LAYER_CHANGE\n;[layer_z]\nG92 E0\n"}


def machine_common(target, machine):
    common = {
        "type": "machine", "name": machine["common"], "inherits": target["machine_root"], "from": "system",
        "instantiation": "false", "fan_speedup_time": "0.5", "fan_kickstart": "0", "time_lapse_gcode": "",
        "bed_temperature_formula": "by_first_filament", "best_object_pos": "0.5x0.5",
    }
    if target["family"] == "bbl":
        common["upward_compatible_machine"] = []
    if "gcode_flavor" in machine:
        common["gcode_flavor"] = machine["gcode_flavor"]
    extruders = machine.get("extruders", 1)
    if extruders > 1:
        common["single_extruder_multi_material"] = "0"
        common["manual_filament_change"] = "0"
        common.update({key: [value] * extruders for key, value in PER_EXTRUDER_DEFAULTS.items()})
        common["extruder_offset"] = ["0x0"] * extruders
    return common


def process_settings(target, machine, nozzle, layer, quality):
    width = {"0.4": "0.42", "0.6": "0.62"}[nozzle]
    speeds = {"Fine": ("150", "200", "200"), "Standard": ("200", "300", "270"),
              "Draft": ("200", "300", "300"), "Extra Draft": ("200", "300", "300")}[quality]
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
        "wall_loops": "2" if quality != "Extra Draft" else "2",
        "support_top_z_distance": layer, "support_bottom_z_distance": layer,
    }
    if quality == "Fine":
        settings["seam_position"] = "aligned"
        settings["ironing_type"] = "no ironing"
    return settings


def process_root(target):
    wrap = per_extruder_wrap(target)
    root = {
        "type": "process", "name": "fdm_process_common", "from": "system", "instantiation": "false",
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


def process_name(target, layer, quality, tag):
    unit = "" if target["slicer_id"] == "SnapmakerOrca" else "mm"
    return f"{layer}{unit} {quality} {tag}"


def build_target_sources(target):
    tree = ProfileTree(stem(target))
    sources = []
    # Presets shared by several machines list every machine that may use them.
    compat_process, compat_filament = {}, {}
    for machine in target["machines"]:
        for nozzle, preset in machine["presets"].items():
            compat_process.setdefault((machine["process_tags"][nozzle], nozzle), []).append(preset)
            for filament in machine["filaments"][1]:
                compat_filament.setdefault(filament[0], []).append(preset)
    for machine in target["machines"]:
        vendor = machine.get("vendor", target["vendor_dir"])
        tree.add(vendor, "machine", machine_root(target))
        tree.add(vendor, "machine", machine_common(target, machine))
        if target["gcode_include"]:
            tree.add(vendor, "machine", {"name": f"{machine['model']} template gcode", "from": "system",
                                         "instantiation": "false", **machine_gcode(machine)})
        tree.add(vendor, "process", process_root(target))
        family_name = machine["common"].removeprefix("fdm_").removesuffix("_common")
        wrap = per_extruder_wrap(target)
        process_common = {"type": "process", "name": f"fdm_process_{family_name}_common", "inherits":
                          "fdm_process_common", "from": "system", "instantiation": "false",
                          "outer_wall_acceleration": wrap("5000"), "travel_speed": wrap("500"),
                          "enable_overhang_speed": wrap("1")}
        tree.add(vendor, "process", process_common)
        filaments = build_filaments(tree, target, machine, compat_filament)
        for nozzle, preset in machine["presets"].items():
            tag = machine["process_tags"][nozzle]
            print_options = []
            for index, (layer, quality) in enumerate(machine.get("ladder", PROCESS_LADDER)[nozzle]):
                name = process_name(target, layer, quality, tag)
                profile = {"type": "process", "name": name, "inherits": process_common["name"],
                           "from": "system", "setting_id": f"GP{index + 1:03d}", "instantiation": "true",
                           **process_settings(target, machine, nozzle, layer, quality),
                           "compatible_printers": compat_process[(tag, nozzle)]}
                print_options.append({"name": name, "path": tree.add(vendor, "process", profile)})
            default_process = print_options[1]["name"]
            default_filament = filaments[0][0]
            leaf = machine_leaf(target, machine, nozzle, preset, default_process, default_filament)
            machine_path = tree.add(vendor, "machine", leaf)
            source = {
                "slicer_id": target["slicer_id"], "application_version": target["version"],
                "machine_uid": machine["uid"], "nozzle_uid": NOZZLE_UIDS[nozzle],
                "source_machine_profile_name": preset, "machine_profile_path": machine_path,
                "availability": {"machine": "available", "process": "available", "material": "available",
                                 "reason": ""},
                "default_print_profile_name": default_process,
                "default_filament_profile_names": [default_filament],
                "print_profile_options": print_options,
                "filament_profile_options": [{"name": f[0], "path": f[3]} for f in filaments],
            }
            if machine.get("compatibility_project"):
                source["compatibility_project"] = compatibility_project(tree, target, machine, nozzle, source)
                # The recorded project's materials are a fallback only; the native presets decide first.
                source["availability"]["material"] = "unavailable"
            for kind, name in machine.get("unshipped", {}).get(nozzle, []):
                options = source["print_profile_options" if kind == "process" else "filament_profile_options"]
                options.append({"name": name, "unavailable_reason": "native profile file is not shipped with this edition"})
            sources.append((source, filaments, leaf))
    return tree, sources


def resolve(tree, path, seen=()):
    profile = tree.files[path]
    vendor, kind = path.split("/")[1:3]
    out = {}
    if profile.get("inherits"):
        out.update(resolve(tree, tree.lookup(vendor, kind, profile["inherits"]), seen + (path,)))
    for name in profile.get("include", []):
        out.update(resolve(tree, tree.lookup(vendor, kind, name), seen + (path,)))
    out.update(profile)
    return out


def compatibility_project(tree, target, machine, nozzle, source):
    """A project saved by the slicer itself with the source's default machine, process and filament."""
    metadata = {"type", "instantiation", "inherits", "include", "setting_id", "name", "from",
                "compatible_printers", "compatible_prints", "default_print_profile", "default_filament_profile",
                "filament_id", "version"}
    project = {}
    for path in (source["machine_profile_path"], source["print_profile_options"][1]["path"],
                 source["filament_profile_options"][0]["path"]):
        project.update({k: v for k, v in resolve(tree, path).items() if k not in metadata})
    filament_name = source["filament_profile_options"][0]["name"]
    project.update({
        "name": "project_settings", "from": "project", "version": target["version"],
        "printer_settings_id": source["source_machine_profile_name"],
        "print_settings_id": source["default_print_profile_name"],
        "filament_settings_id": [filament_name], "default_filament_profile": [filament_name],
        "default_print_profile": source["default_print_profile_name"],
        "print_compatible_printers": [source["source_machine_profile_name"]],
        "filament_colour": ["#F2754E"], "filament_ids": [source_filament_id(source, tree)], "filament_map": ["1"],
        "curr_bed_type": "Textured PEI Plate", "flush_volumes_vector": ["140", "140"],
        "flush_volumes_matrix": ["0"], "different_settings_to_system": ["", "", ""],
        "inherits_group": ["", "", ""],
    })
    path = f"{stem(target)}/compatibility/{machine['model']} {nozzle} nozzle project.json"
    record = {"source_slicer_id": target["slicer_id"], "source_application_version": target["version"],
              "source_profile_name": source["default_print_profile_name"]}
    document = {"source": {**record, "machine_uid": machine["uid"], "nozzle_uid": NOZZLE_UIDS[nozzle],
                           "project_file": f"{machine['model']} benchmark.3mf"},
                "project_settings": dict(sorted(project.items()))}
    write_json(SOURCES / path, document)
    return {**record, "path": path}


def record_compatibility_projects(target, tree, sources):
    """Records the compatibility projects again once the root presets hold the full option inventory."""
    for source, _, _ in sources:
        if "compatibility_project" in source:
            machine = next(m for m in target["machines"] if m["uid"] == source["machine_uid"])
            nozzle = source["nozzle_uid"].removeprefix("nozzle:").removesuffix("mm")
            source["compatibility_project"] = compatibility_project(tree, target, machine, nozzle, source)


def source_filament_id(source, tree):
    return resolve(tree, source["filament_profile_options"][0]["path"]).get("filament_id", "")


def material_tables(target, tree, sources):
    """Material bindings, the presets they name and the shared parameter bodies of those presets."""
    bindings, profiles, parameter_sets = [], {}, {}
    for source, filaments, _ in sources:
        bound = set()
        for name, material, filament_id, path in filaments:
            # One canonical material names one preset per machine: the first, the vendor's own product.
            if material in bound:
                continue
            bound.add(material)
            resolved = resolve(tree, path)
            key = f"{target['slicer_id']}:{name}"
            bindings.append({
                "machine_uid": source["machine_uid"], "nozzle_uid": source["nozzle_uid"],
                "material_uid": f"material:{material}", "write_policy": "target_native_preset",
                "material_profile_key": key, "native_profile_id": name, "native_filament_id": filament_id,
                "native_material_type": resolved["filament_type"][0],
                "native_vendor": resolved["filament_vendor"][0],
            })
            profiles[key] = {"material_profile_key": key, "material_uid": f"material:{material}",
                             "native_profile_id": name, "target_parameter_set_key": key + " parameters"}
            managed = ["filament_end_gcode", "filament_start_gcode", "nozzle_temperature",
                       "nozzle_temperature_initial_layer"]
            # Every filament G-code the slicer saves travels with the preset, or the slot is not portable.
            managed = sorted(set(managed) | {k for k in resolved if k.startswith("filament_") and (
                "gcode" in k.lower() or "plugin_config" in k.lower())})
            parameters = {k: {"cardinality": "per_slot", "values": list(resolved[k])} for k in managed}
            if target["variant_aware"]:
                managed.append("filament_extruder_variant")
                parameters["filament_extruder_variant"] = {
                    "cardinality": "per_slot_group", "values": list(resolved["filament_extruder_variant"])}
            parameter_sets[key] = {"target_parameter_set_key": key + " parameters",
                                   "managed_parameter_keys": managed, "target_parameters": parameters}
    return bindings, list(profiles.values()), list(parameter_sets.values())


def build_target_document(target, tree, sources):
    machine_bindings = []
    for source, _, leaf in sources:
        machine = next(m for m in target["machines"] if m["uid"] == source["machine_uid"])
        machine_bindings.append({
            "machine_uid": source["machine_uid"], "nozzle_uid": source["nozzle_uid"],
            "source_profile_name": source["source_machine_profile_name"],
            "printer_model": leaf["printer_model"], "nozzle_diameter": leaf["nozzle_diameter"],
            "supported_build_plate_uids": machine["plates"],
            "source_version": target["version"],
        })
    bindings, profiles, parameter_sets = material_tables(target, tree, sources)
    document = {
        "target_contract": {"slicer_id": target["slicer_id"], "application_version": target["version"],
                            "saved_project_format_version": target["version"]},
        "build_plate_bindings": [
            {"build_plate_uid": uid, "name": BUILD_PLATE_NAMES[uid], "project_value": value,
             "plate_value": value, "sidecar_value": sidecar}
            for uid, value, sidecar in target["plates"]],
        "machine_bindings": machine_bindings,
        "material_bindings": bindings,
        "material_profiles": profiles,
        "target_parameter_sets": parameter_sets,
        "native_project_defaults": {"curr_bed_type": "Textured PEI Plate"},
        "process_settings_contract": contracts.process_contract(target),
        "material_settings_contract": contracts.material_contract(target),
        "package_dialect": dialects.package_dialect(target),
    }
    return document


def build_prusa_document(target):
    machine_bindings, material_bindings, profiles, parameter_sets = [], [], {}, {}
    for machine in target["machines"]:
        machine_bindings.append({
            "machine_uid": machine["uid"], "nozzle_uid": "nozzle:0.4mm", "source_profile_name": machine["preset"],
            "printer_model": machine["model"], "nozzle_diameter": [0.4],
            "supported_build_plate_uids": machine["plates"], "source_version": target["version"]})
        for name, material, material_type in target["filaments"]:
            key = f"{target['slicer_id']}:{name}"
            material_bindings.append({
                "machine_uid": machine["uid"], "nozzle_uid": "nozzle:0.4mm", "material_uid": f"material:{material}",
                "write_policy": "target_native_preset", "material_profile_key": key, "native_profile_id": name,
                "native_filament_id": name, "native_material_type": material_type,
                "native_vendor": "Prusa Polymers" if name.startswith("Prusament") else "Generic"})
            profiles[key] = {"material_profile_key": key, "material_uid": f"material:{material}",
                             "native_profile_id": name, "target_parameter_set_key": key + " parameters"}
            parameter_sets[key] = {
                "target_parameter_set_key": key + " parameters",
                "managed_parameter_keys": ["filament_end_gcode", "filament_start_gcode"],
                "target_parameters": {
                    "filament_end_gcode": {"cardinality": "per_slot", "values": ["; Filament-specific end gcode"]},
                    "filament_start_gcode": {"cardinality": "per_slot",
                                             "values": ["M900 K{if nozzle_diameter[0]==0.4}0.05{else}0.03{endif}"]}}}
    plates = [{"build_plate_uid": uid, "name": BUILD_PLATE_NAMES[uid], "project_value": value, "plate_value": value,
               "sidecar_value": sidecar} for uid, value, sidecar in target["plates"]]
    document = prusa3.target_document(target, machine_bindings, plates, material_bindings,
                                      metadata.prusa3_package_members(target))
    document["material_profiles"] = list(profiles.values())
    document["target_parameter_sets"] = list(parameter_sets.values())
    return document


def canonical(all_targets):
    machines = {}
    for target in all_targets:
        for machine in target["machines"]:
            entry = machines.setdefault(machine["uid"], {
                "machine_uid": machine["uid"], "name": machine["model"],
                "supported_nozzle_uids": [], "supported_build_plate_uids": []})
            nozzles = machine.get("presets", {"0.4": machine.get("preset")})
            for nozzle in nozzles:
                if NOZZLE_UIDS[nozzle] not in entry["supported_nozzle_uids"]:
                    entry["supported_nozzle_uids"].append(NOZZLE_UIDS[nozzle])
            for plate in machine["plates"]:
                if plate not in entry["supported_build_plate_uids"]:
                    entry["supported_build_plate_uids"].append(plate)
    return {
        "schema_version": 1,
        "machines": list(machines.values()),
        "nozzles": [{"nozzle_uid": uid, "name": name, "diameter_mm": float(uid.split(":")[1][:-2])}
                    for uid, name in NOZZLE_NAMES.items()],
        "build_plates": [{"build_plate_uid": uid, "name": name} for uid, name in BUILD_PLATE_NAMES.items()],
        "materials": [{"material_uid": f"material:{key}", "name": name, "material_type": name}
                      for key, name in CANONICAL_MATERIALS.items()],
    }


def main():
    for stale in (DATA / "translations", SOURCES):
        if stale.exists():
            shutil.rmtree(stale)
    index_sources, references = [], {}
    for target in TARGETS:
        tree, sources = build_target_sources(target)
        option_inventory.complete_tree(target, tree)
        record_compatibility_projects(target, tree, sources)
        for path, profile in tree.files.items():
            write_json(SOURCES / path, profile)
        references.update(tree.references())
        index_sources.extend(source for source, _, _ in sources)
        document = build_target_document(target, tree, sources)
        write_json(DATA / "translations" / "targets" / target["filename"], document)
        write_json(DATA / "translations" / "native-fields" / target["filename"],
                   contracts.native_field_inventory(target, document["process_settings_contract"]))
    prusa_document = build_prusa_document(PRUSA_TARGET)
    write_json(DATA / "translations" / "targets" / PRUSA_TARGET["filename"], prusa_document)
    write_json(DATA / "translations" / "native-fields" / PRUSA_TARGET["filename"],
               prusa3.native_field_inventory(PRUSA_TARGET, prusa_document["process_settings_contract"]))
    write_json(SOURCES / "prusa-3" / "schema.json", prusa3.native_schema())
    write_json(SOURCES / "prusa-3" / "catalog.json", prusa3.catalog(PRUSA_TARGET))
    write_json(SOURCES / "source-index.json",
               {"schema_version": 1, "sources": index_sources, "references": dict(sorted(references.items()))})
    write_json(DATA / "translations" / "canonical.json", canonical(TARGETS + [PRUSA_TARGET]))
    write_json(DATA / "translations" / "supported-targets.json", {"targets": [
        {"slicer_id": t["slicer_id"], "application_version": t["version"], "filename": t["filename"]}
        for t in TARGETS + [PRUSA_TARGET]]})


if __name__ == "__main__":
    main()
