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
                  "infill_speed", "travel_speed"]
MATERIAL_FIELDS = ["temperature", "first_layer_temperature", "bed_temperature", "first_layer_bed_temperature",
                   "extrusion_multiplier", "filament_max_volumetric_speed"]


def spec(kind, extra):
    return {"type": kind, **extra}


def provenance(target):
    return {"kind": "native_schema", "slicer_id": target["slicer_id"], "application_version": target["version"],
            "exact_application_definitions": True}


def process_contract(target):
    items = {name: spec(kind, extra) for name, kind, extra in PRINT_ITEMS}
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
    items = {name: spec(kind, extra) for name, kind, extra in FILAMENT_ITEMS}
    return {"fields": {name: items[name] for name in MATERIAL_FIELDS},
            "type_aliases": {"TPU": "FLEX", "PLA+": "PLA", "PETG-CF": "PETG"}}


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
        "native_project_defaults": {"curr_bed_type": "Textured PEI Plate"},
        "process_settings_contract": contract,
        "material_settings_contract": material_contract(),
        "package_dialect": dialect,
    }
