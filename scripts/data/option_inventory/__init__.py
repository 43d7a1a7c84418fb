"""Full option inventory per target slicer: every key a project saved by that slicer holds.

A slicer writes every option it knows into a saved project, most of them from its built-in defaults
rather than from any vendor preset. The tables of this package list those options per profile kind
(machine, process, filament) with the default in the value shape the slicer saves: a text, or an
array holding one value per filament slot or per extruder (one slot, one extruder, one extruder
variant here). `complete_tree` adds them to the root presets of a target's profile tree, so the
built-in composition of the machine, process and filament chains yields a full project;
`schema_defaults` gives the material defaults a filament preset may omit.

The OrcaSlicer-based slicers share one family table; each of them records where its vendor differs.
"""
import importlib

from profile_tree import resolve

KINDS = ("machine", "process", "filament")
FAMILY_MODULES = {
    "BambuStudio": "bambu_studio",
    "QIDIStudio": "qidi_studio",
    "OrcaSlicer": "orca_slicer",
    "ElegooSlicer": "elegoo_slicer",
    "AnycubicSlicerNext": "anycubic_slicer_next",
    "FlashStudio": "flash_studio",
    "SnapmakerOrca": "snapmaker_orca",
}
ORCA_BASED = {"OrcaSlicer", "ElegooSlicer", "AnycubicSlicerNext", "FlashStudio", "SnapmakerOrca"}

# Keys the composition treats as material settings besides every "filament_" key.
MATERIAL_KEYS = frozenset("""
activate_air_filtration additional_cooling_fan_speed additional_fan_full_speed_layer bed_temperature
bed_temperature_initial_layer chamber_temperatures circle_compensation_speed close_additional_fan_first_x_layers
close_fan_the_first_x_layers complete_print_exhaust_fan_speed cool_plate_temp cool_plate_temp_initial_layer
cooling_perimeter_transition_distance cooling_slowdown_logic counter_coef_1 counter_coef_2 counter_coef_3
counter_limit_max counter_limit_min default_filament_colour diameter_limit during_print_exhaust_fan_speed
enable_overhang_bridge_fan enable_pressure_advance eng_plate_temp eng_plate_temp_initial_layer
fan_cooling_layer_time fan_max_speed fan_min_speed first_x_layer_fan_speed first_x_layer_part_fan_speed
full_fan_speed_layer hole_coef_1 hole_coef_2 hole_coef_3 hole_limit_max hole_limit_min hot_plate_temp
hot_plate_temp_initial_layer impact_strength_z ironing_fan_speed no_slow_down_for_cooling_on_outwalls
nozzle_temperature nozzle_temperature_initial_layer nozzle_temperature_range_high nozzle_temperature_range_low
overhang_fan_speed overhang_fan_threshold overhang_threshold_participating_cooling pre_start_fan_time
pressure_advance reduce_fan_stop_start_freq required_nozzle_HRC slow_down_for_layer_cooling
slow_down_layer_time slow_down_min_speed supertack_plate_temp supertack_plate_temp_initial_layer
temperature_vitrification textured_plate_temp textured_plate_temp_initial_layer
""".split())

# Keys that name a preset rather than configure one; never added to a root preset.
PRESET_METADATA = frozenset({
    "type", "instantiation", "inherits", "include", "setting_id", "name", "from", "compatible_printers",
    "compatible_prints", "compatible_printers_condition", "compatible_prints_condition",
    "default_print_profile", "default_filament_profile", "printer_settings_id", "print_settings_id",
    "filament_settings_id", "filament_id", "filament_notes", "description", "version",
    "filament_self_index", "is_custom_defined",
})


def _module(slicer_id):
    return importlib.import_module(f"{__name__}.{FAMILY_MODULES[slicer_id]}")


def inventory(slicer_id):
    """{kind: {key: default}} and the set of keys stored once per extruder, for one target slicer."""
    own = _module(slicer_id)
    if slicer_id not in ORCA_BASED:
        tables = {kind: dict(getattr(own, kind.upper())) for kind in KINDS}
        return tables, set(own.PER_EXTRUDER)
    base = importlib.import_module(f"{__name__}.orca_family")
    tables = {}
    for kind in KINDS:
        table = {k: v for k, v in getattr(base, kind.upper()).items() if k not in own.OMITTED}
        table.update(getattr(own, kind.upper()))
        tables[kind] = dict(sorted(table.items()))
    return tables, set(base.PER_EXTRUDER) | set(own.PER_EXTRUDER)


def is_material_key(key):
    return key.startswith("filament_") or key in MATERIAL_KEYS


def per_slot_keys(slicer_id):
    """Filament keys a project stores once per slot (material keys), in ascending order."""
    tables, _ = inventory(slicer_id)
    return sorted(k for k, v in tables["filament"].items() if isinstance(v, list) and k not in PRESET_METADATA)


def schema_defaults(slicer_id):
    """Defaults of the per-slot material keys, for a filament preset that omits one."""
    tables, _ = inventory(slicer_id)
    return {k: v for k, v in tables["filament"].items()
            if isinstance(v, list) and v and is_material_key(k) and k not in PRESET_METADATA}


def _root_names(tree, kind):
    """Profiles of one kind that head the inherits chain of an instantiated preset."""
    roots = set()
    for path, profile in tree.files.items():
        if path.split("/")[2] != kind or profile.get("instantiation") != "true":
            continue
        current, seen = path, set()
        while tree.files[current].get("inherits") and current not in seen:
            seen.add(current)
            vendor = current.split("/")[1]
            current = tree.lookup(vendor, kind, tree.files[current]["inherits"])
        roots.add(current)
    return roots


def _widen(value, count):
    return value * count if isinstance(value, list) and len(value) == 1 else value


def saved_shape(value, default):
    """The value in the shape the slicer saves the key in: a vendor preset may hold a text where the
    project holds a one-value array (the slicer converts on loading), or the reverse."""
    if isinstance(default, list) and isinstance(value, str):
        return [value]
    if isinstance(default, str) and isinstance(value, list):
        return value[0] if len(value) == 1 else ",".join(value)
    return value


def complete_tree(target, tree):
    """Adds every inventory key a root preset lacks (the root's own values stay) and puts every
    inventory key a preset holds into the shape the slicer saves it in.

    A machine with several extruders gets every per-extruder key its chain holds once widened to
    its extruder count, on the preset that sets that count (its `nozzle_diameter`).
    """
    tables, per_extruder = inventory(target["slicer_id"])
    for kind in KINDS:
        for path in sorted(_root_names(tree, kind)):
            root = tree.files[path]
            for key, value in tables[kind].items():
                if key not in root and key not in PRESET_METADATA:
                    root[key] = value
        for path, profile in tree.files.items():
            if path.split("/")[2] == kind:
                for key in tables[kind].keys() & profile.keys():
                    profile[key] = saved_shape(profile[key], tables[kind][key])
    for path, profile in sorted(tree.files.items()):
        if path.split("/")[2] != "machine" or profile.get("instantiation") != "true":
            continue
        resolved = resolve(tree, path)
        count = len(resolved.get("nozzle_diameter", []))
        if count < 2:
            continue
        owner = _nozzle_owner(tree, path)
        for key in sorted(per_extruder):
            value = resolved.get(key)
            if isinstance(value, list) and len(value) == 1:
                tree.files[owner][key] = _widen(value, count)


def _nozzle_owner(tree, path):
    """The nearest preset on the machine's chain that sets its extruder count."""
    current = path
    while "nozzle_diameter" not in tree.files[current] and tree.files[current].get("inherits"):
        vendor = current.split("/")[1]
        current = tree.lookup(vendor, "machine", tree.files[current]["inherits"])
    return current
