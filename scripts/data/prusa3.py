"""PrusaSlicer 3: its target document and the native configuration schema of its settings."""

PRINT_ITEMS = [
    ("layer_height", "Float", {"min": 0.01, "max": 1, "overrides_in": ["Print", "Object"]}),
    ("first_layer_height", "FloatOrPercentage", {"min": 0.01, "overrides_in": ["Print"]}),
    ("perimeters", "Int", {"min": 0, "max": 1000, "overrides_in": ["Print", "Object"]}),
    ("top_solid_layers", "Int", {"min": 0, "max": 1000, "overrides_in": ["Print", "Object"]}),
    ("bottom_solid_layers", "Int", {"min": 0, "max": 1000, "overrides_in": ["Print", "Object"]}),
    ("fill_density", "Percentage", {"min": 0, "max": 100, "overrides_in": ["Print", "Object"]}),
    ("fill_pattern", "Enum", {"enum_values": ["rectilinear", "alignedrectilinear", "grid", "triangles", "stars",
                                             "cubic", "line", "concentric", "honeycomb", "3dhoneycomb",
                                             "gyroid", "hilbertcurve", "archimedeanchords", "octagramspiral",
                                             "adaptivecubic", "supportcubic", "lightning"],
                              "overrides_in": ["Print", "Object"]}),
    ("support_material", "Bool", {"overrides_in": ["Print", "Object"]}),
    ("support_material_auto", "Bool", {"overrides_in": ["Print", "Object"]}),
    ("brim_width", "Float", {"min": 0, "max": 100, "overrides_in": ["Print", "Object"]}),
    ("skirts", "Int", {"min": 0, "overrides_in": ["Print"]}),
    ("seam_position", "Enum", {"enum_values": ["random", "nearest", "aligned", "rear"],
                               "overrides_in": ["Print", "Object"]}),
    ("perimeter_generator", "Enum", {"enum_values": ["classic", "arachne"], "overrides_in": ["Print"]}),
    ("ironing", "Bool", {"overrides_in": ["Print", "Object"]}),
    ("spiral_vase", "Bool", {"overrides_in": ["Print"]}),
    ("wipe_tower", "Bool", {"overrides_in": ["Print"]}),
    ("wipe_tower_width", "Float", {"min": 0, "overrides_in": ["Print"]}),
    ("external_perimeter_speed", "FloatOrPercentage", {"min": 0, "overrides_in": ["Print", "Tool"]}),
    ("perimeter_speed", "Float", {"min": 0, "overrides_in": ["Print", "Tool"]}),
    ("infill_speed", "Float", {"min": 0, "overrides_in": ["Print", "Tool"]}),
    ("travel_speed", "Float", {"min": 0, "overrides_in": ["Print"]}),
    # Extruder assignments: PrusaSlicer sets them per object too (0 keeps the object's extruder).
    ("perimeter_extruder", "Int", {"min": 0, "max": 256, "overrides_in": ["Print", "Object"]}),
    ("infill_extruder", "Int", {"min": 0, "max": 256, "overrides_in": ["Print", "Object"]}),
    ("solid_infill_extruder", "Int", {"min": 0, "max": 256, "overrides_in": ["Print", "Object"]}),
    ("support_material_extruder", "Int", {"min": 0, "max": 256, "overrides_in": ["Print", "Object"]}),
    ("support_material_interface_extruder", "Int", {"min": 0, "max": 256, "overrides_in": ["Print", "Object"]}),
]
PRINTER_ITEMS = [
    ("printer_model", "String", {}), ("nozzle_diameter", "Float", {"min": 0.1, "max": 2}),
    ("bed_shape", "String", {}), ("max_print_height", "Float", {"min": 0}),
    ("retract_length", "Float", {"min": 0}), ("retract_speed", "Float", {"min": 0}),
    ("start_gcode", "String", {}), ("end_gcode", "String", {}),
]
FILAMENT_ITEMS = [
    ("filament_type", "String", {}), ("temperature", "Int", {"min": 0, "max": 500}),
    ("first_layer_temperature", "Int", {"min": 0, "max": 500}), ("bed_temperature", "Int", {"min": 0, "max": 150}),
    ("first_layer_bed_temperature", "Int", {"min": 0, "max": 150}),
    ("extrusion_multiplier", "Float", {"min": 0, "max": 2}), ("filament_max_volumetric_speed", "Float", {"min": 0}),
    ("start_filament_gcode", "String", {}), ("end_filament_gcode", "String", {}),
]

# Print settings the process override interface accepts.
PROCESS_FIELDS = ["layer_height", "first_layer_height", "perimeters", "top_solid_layers", "bottom_solid_layers",
                  "fill_density", "fill_pattern", "support_material", "brim_width", "seam_position",
                  "perimeter_generator", "ironing", "spiral_vase", "external_perimeter_speed", "perimeter_speed",
                  "infill_speed", "travel_speed", "perimeter_extruder", "infill_extruder", "solid_infill_extruder",
                  "support_material_extruder", "support_material_interface_extruder"]
MATERIAL_FIELDS = ["temperature", "first_layer_temperature", "bed_temperature", "first_layer_bed_temperature",
                   "extrusion_multiplier", "filament_max_volumetric_speed"]


def field_spec(kind, extra):
    return {"type": kind, **extra}


def provenance(target):
    return {"kind": "native_schema", "slicer_id": target["slicer_id"], "application_version": target["version"],
            "exact_application_definitions": True}


def process_contract(target):
    items = {name: field_spec(kind, extra) for name, kind, extra in PRINT_ITEMS}
    return {
        "fields": {name: items[name] for name in PROCESS_FIELDS},
        "aliases": {"sparse_infill_density": "fill_density", "wall_loops": "perimeters",
                    "initial_layer_print_height": "first_layer_height", "enable_support": "support_material",
                    "sparse_infill_pattern": "fill_pattern", "top_shell_layers": "top_solid_layers",
                    "bottom_shell_layers": "bottom_solid_layers", "wall_generator": "perimeter_generator"},
        "enum_aliases": {"seam_position": {"back": "rear"}, "fill_pattern": {"zig-zag": "rectilinear"}},
        "unsupported_fields": {"raft_layers": "rafts are kept as the native print preset sets them"},
        "value_aliases": {},
        "source": provenance(target),
    }


def material_contract():
    items = {name: field_spec(kind, extra) for name, kind, extra in FILAMENT_ITEMS}
    return {"fields": {name: items[name] for name in MATERIAL_FIELDS},
            # PrusaSlicer types its carbon-fibre PETG as PETG: a PETG-CF slot takes that preset alone, never
            # plain PETG.
            "type_aliases": {"TPU": "FLEX", "PLA+": "PLA", "PETG-CF": "PETG"},
            "type_presets": {"PETG-CF": "Prusament PETG Carbon Fiber"}}


def native_schema():
    def group(items):
        return {"items": [{"name": name, "type": kind, **extra} for name, kind, extra in items]}

    return {"schema_version": 1, "application_version": "3.0.0-alpha12",
            "print": group(PRINT_ITEMS), "printer": group(PRINTER_ITEMS), "filament": group(FILAMENT_ITEMS)}


def native_field_inventory(target, contract):
    return {"slicer_id": target["slicer_id"], "application_version": target["version"],
            "source": contract["source"],
            "fields": {f"print.{name}": {"native_export_shape": "scalar", "definitions": [{"type": kind}],
                                         "profile_groups": ["process"]} for name, kind, _ in PRINT_ITEMS}}


def target_document(target, machines_bindings, plate_bindings, material_bindings, dialect):
    contract = process_contract(target)
    return {
        "target_contract": {"slicer_id": target["slicer_id"], "application_version": target["version"],
                            "saved_project_format_version": target["version"]},
        "project_format": "prusa3",
        "build_plate_bindings": plate_bindings,
        "machine_bindings": machines_bindings,
        "material_bindings": material_bindings,
        "material_profiles": [],
        "target_parameter_sets": [],
        "native_project_defaults": {"curr_bed_type": "satin"},
        "process_settings_contract": contract,
        "material_settings_contract": material_contract(),
        "package_dialect": dialect,
    }


def sheet(kind, name):
    return {"type": kind, "name": name}


def pressure_advance(legacy, advance, heatbreak):
    """Prusa's filament start G-code: legacy linear advance for older printers, pressure advance for the MK4S
    and CORE One, then the heatbreak temperature. `legacy` and `advance` pair nozzle diameters with values."""
    def chain(pairs):
        return "".join(f"{{{'if' if i == 0 else 'elsif'}}} nozzle_diameter[filament_extruder_id]=={d}}}{v}"
                       .replace("{if} ", "{if ").replace("{elsif} ", "{elsif ") for i, (d, v) in enumerate(pairs))
    return ("{if printer_notes!~/.*(MK4IS|XLIS|MK4S|MK3.9S|COREONE).*/}\nM900 K" + chain(legacy) +
            "{else}0{endif} ; Legacy LA\n{else}\nM572 S" + chain(advance) + "{else}0{endif} ; Pressure advance\n"
            "{endif}\n\n" + f"M142 S{heatbreak} ; set heatbreak target temp")


def pairs(diameters, values):
    return list(zip(diameters.split(), values.split()))


LEGACY = "0.4 0.25 0.3 0.35 0.6 0.5 0.8"
ADVANCE = "0.4 0.5 0.6 0.8 0.25 0.3"
PLA_START = pressure_advance(pairs(LEGACY, "0.05 0.14 0.07 0.06 0.03 0.035 0.015"),
                             pairs(ADVANCE, "0.036 0.025 0.022 0.014 0.12 0.08"), 36)
PETG_START = pressure_advance(pairs(LEGACY, "0.07 0.12 0.09 0.08 0.04 0.05 0.02"),
                              pairs(ADVANCE, "0.053 0.042 0.032 0.018 0.18 0.1"), 36)
ABS_START = pressure_advance(pairs("0.4 0.25 0.3 0.35 0.5 0.6 0.8", "0.04 0.1 0.06 0.05 0.03 0.02 0.01"),
                             pairs(ADVANCE, "0.02 0.018 0.012 0.01 0.09 0.065"), 40)
FLEX_START = "M900 K0 ; Filament gcode\n\nM142 S36 ; set heatbreak target temp"

PLA_RAMMING = ("250 100 40.1613 40.3548 40.4516 40.3548 40.2581| 0.05 40.1483 0.45 40.3419 0.95 40.3419 1.45 40.3419 "
               "1.95 40.3419 2.45 40.3419 2.95 40.3419 3.45 40.3419 3.95 40.3419 4.45 40.3419 4.95 40.3419")
PETG_RAMMING = ("250 100 42.4194 42.4194 42.4194 42.4194 42.4194| 0.05 42.4387 0.45 42.4387 0.95 42.4387 1.45 42.4387 "
                "1.95 42.4387 2.45 42.4387 2.95 42.4387 3.45 42.4387 3.95 42.4387 4.45 42.4387 4.95 42.4387")
FLEX_RAMMING = ("120 100 6.6 6.8 7.2 7.6 7.9 8.2 8.7 9.4 9.9 10.0| 0.05 6.6 0.45 6.8 0.95 7.8 1.45 8.3 1.95 9.7 "
                "2.45 10 2.95 7.6 3.45 7.6 3.95 7.6 4.45 7.6 4.95 7.6")

# The MMU3 tool-change settings of Prusa's "MMU3 parameters" blocks (*PLAPG*, and *PETPG* / *ABSPG* for the
# PETG, ASA and ABS presets), as the MK4S presets inherit them.
MMU3_PLA = {
    "filament_loading_speed": 10, "filament_loading_speed_start": 50,
    "filament_unloading_speed": 100, "filament_unloading_speed_start": 100,
    "filament_load_time": 10.5, "filament_unload_time": 8.5, "filament_toolchange_delay": 0,
    "filament_cooling_moves": 2, "filament_cooling_initial_speed": 10, "filament_cooling_final_speed": 3.5,
    "filament_stamping_distance": 45, "filament_stamping_loading_speed": 29,
}
MMU3_PETG = {**MMU3_PLA, "filament_cooling_moves": 3, "filament_cooling_initial_speed": 5,
             "filament_cooling_final_speed": 2.5, "filament_stamping_loading_speed": 26.5}


def preset(material, material_id, filament_type, temperatures, beds, colour, start, ramming, minimal_purge,
           multiplier=1, volumetric=15, purge=100, mmu3=None):
    """One of Prusa's filament presets. `beds` and `volumetric` hold a pair where the MK4S (@MK4S section)
    and the CORE One (@COREONE section) differ: the MK4S value first."""
    vendor = {"prusament": "Prusa Polymers", "prusa": "Made for Prusa"}.get(material_id.split("-")[0], "Generic")
    return {"material": material, "id": material_id, "vendor": vendor, "mmu3": mmu3, "values": {
        "filament_type": filament_type, "temperature": temperatures[0], "first_layer_temperature": temperatures[1],
        "bed_temperature": beds[0], "first_layer_bed_temperature": beds[1], "filament_colour": colour,
        "extrusion_multiplier": multiplier, "filament_max_volumetric_speed": volumetric,
        "filament_purge_multiplier": {"value": purge, "is_percent": True},
        "filament_minimal_purge_on_wipe_tower": minimal_purge, "filament_ramming_parameters": ramming,
        "filament_multitool_ramming": False, "filament_multitool_ramming_volume": 10,
        "start_filament_gcode": start, "end_filament_gcode": "; Filament-specific end gcode"}}


# Prusa's presets as PrusaResearch.ini resolves them for the MK4S and the CORE One 0.4 mm nozzle (PrusaSlicer 3
# names them without the printer suffix). `material` is the canonical material the target binds, None for ASA.
PRESETS = {
    "Prusament PLA": preset("pla", "prusament-pla", "PLA", (225, 230), (60, 60), "#FF8000", PLA_START,
                            PLA_RAMMING, 15, purge=81.25, mmu3=MMU3_PLA),
    "Prusament PETG": preset("petg", "prusament-petg", "PETG", (250, 250), ((90, 85), (85, 85)), "#FF8000",
                             PETG_START, PETG_RAMMING, 35, volumetric=12, mmu3=MMU3_PETG),
    "Prusament ASA": preset(None, "prusament-asa", "ASA", (260, 260), ((110, 105), (110, 110)), "#FFF2EC",
                            ABS_START, PETG_RAMMING, 35, mmu3=MMU3_PETG),
    "Prusa ABS": preset("abs", "prusa-abs", "ABS", (255, 255), ((110, 100), (110, 110)), "#FFF2EC", ABS_START,
                        PETG_RAMMING, 35, mmu3=MMU3_PETG),
    "Generic ABS": preset("abs", "generic-abs", "ABS", (260, 260), ((110, 100), (110, 110)), "#FFF2EC", ABS_START,
                          PETG_RAMMING, 35),
    "Prusament TPU 95A": preset("tpu", "prusament-tpu-95a", "FLEX", (230, 230), (65, 65), "#F9F3E5", FLEX_START,
                                FLEX_RAMMING, 15, multiplier=1.08, volumetric=2.5),
    "Generic FLEX": preset("tpu", "generic-flex", "FLEX", (230, 230), (50, 50), "#008000", FLEX_START, FLEX_RAMMING,
                           15, multiplier=1.08, volumetric=(3, 2.5)),
    "Prusament PETG Carbon Fiber": preset("petg_cf", "prusament-petg-carbon-fiber", "PETG", (265, 260),
                                          ((90, 85), (85, 85)), "#BBBBBB", PETG_START, PETG_RAMMING, 35,
                                          multiplier=1.03, volumetric=12),
}
# What each machine loads, by Prusa's compatibility conditions: the single-tool printers take every preset
# above; the MMU3 (a single-extruder multi-material printer) takes no carbon-fibre, flexible or Generic ABS
# preset, and its five slots hold PLA, PETG, ASA, ABS and PLA again.
SINGLE_TOOL_PRESETS = list(PRESETS)
MMU3_SLOT_PRESETS = ["Prusament PLA", "Prusament PETG", "Prusament ASA", "Prusa ABS", "Prusament PLA"]
MACHINE_PRESETS = {"prusa:mk4s": SINGLE_TOOL_PRESETS, "prusa:coreone": SINGLE_TOOL_PRESETS,
                   "prusa:mk4s-mmu3": MMU3_SLOT_PRESETS}


def slot_values(name, core_one=False, mmu3=False):
    """One slot's filament settings of a preset on the MK4S (or the CORE One)."""
    entry = PRESETS[name]
    values = {}
    for key, value in entry["values"].items():
        if key in ("bed_temperature", "first_layer_bed_temperature"):
            pair = entry["values"]["bed_temperature"], entry["values"]["first_layer_bed_temperature"]
            beds = pair if not isinstance(pair[0], tuple) else pair[1 if core_one else 0]
            value = beds[0] if key == "bed_temperature" else beds[1]
        elif isinstance(value, tuple):
            value = value[1 if core_one else 0]
        values[key] = value
    if mmu3:
        values.update(entry["mmu3"])
    return values


def loaded(names, core_one=False, mmu3=False):
    """The per-slot filament settings and material entries of presets loaded into consecutive slots."""
    slots = [slot_values(name, core_one, mmu3) for name in names]
    filament = {key: [slot[key] for slot in slots] for key in slots[0]}
    materials = [{"name": name, "id": PRESETS[name]["id"]} for name in names]
    return filament, materials


def loading_patch(names, core_one=False, mmu3=False):
    filament, materials = loaded(names, core_one, mmu3)
    return [
        {"op": "replace", "path": "/preset/materials", "value": materials},
        {"op": "replace", "path": "/configuration/filament_settings", "value": filament},
        {"op": "replace", "path": "/configuration/project_settings/extruder_colour",
         "value": filament["filament_colour"]},
    ]


def base_container():
    """The MK4S with one 0.4 mm nozzle, Prusament PLA and the 0.20mm SPEED print preset."""
    filament, materials = loaded(["Prusament PLA"])
    return {
        "configuration": {
            "print_settings": {
                "layer_height": 0.2, "first_layer_height": {"value": 0.2, "is_percent": False},
                "perimeters": 2, "top_solid_layers": 5, "bottom_solid_layers": 3,
                "fill_density": {"value": 15, "is_percent": True}, "fill_pattern": "grid",
                "support_material": False, "brim_width": 0, "skirts": 0, "seam_position": "aligned",
                "perimeter_generator": "arachne", "ironing": False, "spiral_vase": False,
                "wipe_tower": True, "wipe_tower_width": 60, "wipe_tower_brim_width": 2,
                "wipe_tower_extra_spacing": {"value": 110, "is_percent": True}, "travel_speed": 300,
            },
            "toolprint_settings": {"external_perimeter_speed": [{"value": 170, "is_percent": False}],
                                   "perimeter_speed": [170], "infill_speed": [200]},
            "printer_settings": {
                "bed_shape": [[0, 0], [250, 0], [250, 210], [0, 210]], "max_print_height": 220,
                "min_layer_height": 0.07, "max_layer_height": 0.3, "single_extruder_multi_material": False,
                "multimaterial_purging": 140, "retract_length": [0.7], "retract_speed": [35],
                "start_gcode": "M17 ; enable steppers\nM862.1 P[nozzle_diameter] A0 F0 ; nozzle check\nG90 ; use absolute coordinates\nM83 ; extruder relative mode\nM140 S[first_layer_bed_temperature] ; set bed temp\nM109 R{((filament_notes[0]=~/.*HT_MBL10.*/) ? (first_layer_temperature[0] - 10) : (filament_type[0] == \"FLEX\" ? 210 : 170))} ; wait for temp\nG28 ; home all without mesh bed level\nG29 ; mesh bed leveling\nM104 S[first_layer_temperature] ; set extruder temp\nM190 S[first_layer_bed_temperature] ; wait for bed temp\nM109 S[first_layer_temperature] ; wait for extruder temp\n",
                "end_gcode": "{if layer_z < max_print_height}G1 Z{z_offset+min(layer_z+1, max_print_height)} F720 ; Move print head up{endif}\nM104 S0 ; turn off temperature\nM140 S0 ; turn off heatbed\nM107 ; turn off fan\nG1 X241 Y170 F3600 ; park\nM84 X Y E ; disable motors\n",
            },
            "filament_settings": filament,
            "project_settings": {"extruder_colour": filament["filament_colour"], "wiping_volumes_use_custom_matrix": False,
                                 "wiping_volumes_matrix": [0]},
        },
        "preset": {
            "print": {"name": "0.20mm SPEED @MK4S 0.4"},
            "materials": materials,
            "hw_config": {"technology": "fff", "config_id": "mk4s-0.4", "config_name": "Original Prusa MK4S 0.4 nozzle",
                          "model": "MK4S", "tool_count": 1, "tools": {"0": {"features": {"nozzle_diameter": 0.4}}},
                          # No public MK4S hardware configuration names a default sheet; the MK4S ships with satin.
                          "sheet": sheet("satin", "Satin")},
        },
    }


MMU3_SLOTS = len(MMU3_SLOT_PRESETS)


def mk4s_mmu3_patch(base):
    """The MK4S with the MMU3: five feeder slots on its one tool, loaded with Prusa's presets."""
    printer = base["configuration"]["printer_settings"]
    filament, materials = loaded(MMU3_SLOT_PRESETS, mmu3=True)
    # Prusa's MMU3 printer purges 80 mm3 per change (times the loaded filament's purge multiplier while the
    # custom matrix is off); the matrix, unused then, holds that purge between any two slots.
    purging = 80
    matrix = [0 if row == column else purging for row in range(MMU3_SLOTS) for column in range(MMU3_SLOTS)]
    # The MMU3 lines of Prusa's MMU start and end G-code: the firmware feature check, loading the first
    # filament once the nozzle is hot, and unloading the last one at the end.
    start = printer["start_gcode"].replace("; nozzle check\n", '; nozzle check\nM862.6 P "MMU3" ; FW feature check\n')
    start += "T[initial_tool] ; load the first filament\n"
    end = printer["end_gcode"].replace("M104 S0 ;", "M702 ; unload the current filament\nM104 S0 ;")
    return [
        {"op": "replace", "path": "/preset/hw_config/config_id", "value": "mk4s-mmu3-0.4"},
        {"op": "replace", "path": "/preset/hw_config/config_name", "value": "Original Prusa MK4S MMU3 0.4 nozzle"},
        {"op": "add", "path": "/preset/hw_config/tools/0/feeder",
         "value": {"base_model": "MMU", "feeder_type": "mmu", "model": "MMU3", "slot_count": MMU3_SLOTS}},
        {"op": "replace", "path": "/preset/materials", "value": materials},
        {"op": "replace", "path": "/configuration/printer_settings/single_extruder_multi_material", "value": True},
        {"op": "replace", "path": "/configuration/printer_settings/multimaterial_purging", "value": purging},
        # The MMU3 printer lowers the largest layer height to 0.25 mm.
        {"op": "replace", "path": "/configuration/printer_settings/max_layer_height", "value": 0.25},
        {"op": "replace", "path": "/configuration/printer_settings/start_gcode", "value": start},
        {"op": "replace", "path": "/configuration/printer_settings/end_gcode", "value": end},
        {"op": "replace", "path": "/configuration/filament_settings", "value": filament},
        {"op": "replace", "path": "/configuration/project_settings",
         "value": {"extruder_colour": filament["filament_colour"], "wiping_volumes_use_custom_matrix": False,
                   "wiping_volumes_matrix": matrix}},
    ]


def catalog(target):
    # The CORE One with its standard 0.4 mm nozzle (not the high-flow one of Prusa's "c1-default"
    # configuration), on the smooth PEI sheet that Prusa's CORE One configurations default to.
    core_one = [
        {"op": "replace", "path": "/preset/hw_config/model", "value": "COREONE"},
        {"op": "replace", "path": "/preset/hw_config/config_id", "value": "coreone-0.4"},
        {"op": "replace", "path": "/preset/hw_config/config_name", "value": "Prusa CORE One 0.4 nozzle"},
        {"op": "replace", "path": "/preset/hw_config/tools/0/features",
         "value": {"nozzle_diameter": 0.4, "nozzle_high_flow": False}},
        {"op": "replace", "path": "/preset/hw_config/sheet", "value": sheet("pei_smooth", "PEI Smooth")},
        {"op": "replace", "path": "/preset/print/name", "value": "0.20mm SPEED @COREONE 0.4"},
        {"op": "replace", "path": "/configuration/print_settings/travel_speed", "value": 350},
        {"op": "replace", "path": "/configuration/printer_settings/bed_shape",
         "value": [[0, 0], [250, 0], [250, 220], [0, 220]]},
        {"op": "replace", "path": "/configuration/printer_settings/max_print_height", "value": 270},
        {"op": "replace", "path": "/configuration/printer_settings/retract_speed", "value": [45]},
    ]
    base = base_container()
    return {
        "application_version": target["version"],
        "source": {"kind": "native_configurations", "slicer_id": target["slicer_id"],
                   "application_version": target["version"]},
        "base": base,
        "sources": [
            {"machine_uid": "prusa:mk4s", "nozzle_uid": "nozzle:0.4mm", "display_name": "Original Prusa MK4S 0.4 nozzle",
             "config_parent": None, "config_patch": [],
             "default_print_profile_name": "0.20mm SPEED @MK4S 0.4",
             "default_filament_profile_names": ["Prusament PLA"]},
            {"machine_uid": "prusa:coreone", "nozzle_uid": "nozzle:0.4mm", "display_name": "Prusa CORE One 0.4 nozzle",
             "config_parent": 0, "config_patch": core_one,
             "default_print_profile_name": "0.20mm SPEED @COREONE 0.4",
             "default_filament_profile_names": ["Prusament PLA"]},
            {"machine_uid": "prusa:mk4s-mmu3", "nozzle_uid": "nozzle:0.4mm",
             "display_name": "Original Prusa MK4S MMU3 0.4 nozzle",
             "config_parent": 0, "config_patch": mk4s_mmu3_patch(base),
             "default_print_profile_name": "0.20mm SPEED @MK4S 0.4",
             "default_filament_profile_names": MMU3_SLOT_PRESETS},
            # The MMU3 with Prusament PLA in all five slots: a palette of one material in several colours
            # selects it, since the mixed loading above holds that material in two slots at most.
            {"machine_uid": "prusa:mk4s-mmu3", "nozzle_uid": "nozzle:0.4mm",
             "display_name": "Original Prusa MK4S MMU3 0.4 nozzle",
             "config_parent": 2, "config_patch": loading_patch(["Prusament PLA"] * MMU3_SLOTS, mmu3=True),
             "default_print_profile_name": "0.20mm SPEED @MK4S 0.4",
             "default_filament_profile_names": ["Prusament PLA"] * MMU3_SLOTS},
            # The same printers with another of Prusa's presets loaded: a palette of that material selects them.
            *[{"machine_uid": uid, "nozzle_uid": "nozzle:0.4mm", "display_name": display,
               "config_parent": parent, "config_patch": loading_patch([name], core_one=parent == 1),
               "default_print_profile_name": print_name, "default_filament_profile_names": [name]}
              for parent, uid, display, print_name in [
                  (0, "prusa:mk4s", "Original Prusa MK4S 0.4 nozzle", "0.20mm SPEED @MK4S 0.4"),
                  (1, "prusa:coreone", "Prusa CORE One 0.4 nozzle", "0.20mm SPEED @COREONE 0.4")]
              for name in MACHINE_PRESETS[uid][1:]],
        ],
    }
