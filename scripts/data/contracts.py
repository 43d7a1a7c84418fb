"""Process and material setting contracts, and the native field inventories that back them."""

from dialects import WALL_TYPES
from hardware import PER_EXTRUDER_PROCESS_FAMILIES
import option_inventory

BBL_INFILL = ["concentric", "zig-zag", "grid", "line", "cubic", "triangles", "tri-hexagon", "gyroid",
              "honeycomb", "adaptivecubic", "alignedrectilinear", "3dhoneycomb", "hilbertcurve",
              "archimedeanchords", "octagramspiral", "supportcubic", "lightning", "crosshatch"]
ORCA_INFILL = ["concentric", "zig-zag", "grid", "line", "cubic", "triangles", "tri-hexagon", "gyroid",
               "honeycomb", "adaptivecubic", "alignedrectilinear", "3dhoneycomb", "hilbertcurve",
               "archimedeanchords", "octagramspiral", "supportcubic", "lightning", "crosshatch",
               "rectilinear", "zigzag", "crosszag", "lockedzag", "2dlattice", "2dhoneycomb"]
BRIM_TYPES = ["auto_brim", "brim_ears", "outer_only", "inner_only", "outer_and_inner", "no_brim"]
SUPPORT_TYPES = ["normal(auto)", "tree(auto)", "normal(manual)", "tree(manual)"]
SEAM_POSITIONS = ["nearest", "aligned", "back", "random"]
IRONING_TYPES = ["no ironing", "top", "topmost", "solid"]
SURFACE_PATTERNS = ["concentric", "zig-zag", "monotonic", "monotonicline", "alignedrectilinear", "hilbertcurve",
                    "archimedeanchords", "octagramspiral"]
WALL_SEQUENCES = ["inner wall/outer wall", "outer wall/inner wall", "inner-outer-inner wall"]
# Targets whose prime tower brim width takes -1 for "auto" (seen in their saved projects).
AUTO_TOWER_BRIM_TARGETS = {"BambuStudio", "FlashStudio"}

def provenance(target):
    return {"kind": "native_profiles", "slicer_id": target["slicer_id"],
            "application_version": target["version"],
            "exact_application_definitions": target["family"] == "bbl"}


def process_fields(target):
    bbl = target["family"] == "bbl"
    # OrcaSlicer 2.4 saves seam_position "aligned_back" (seen in its projects).
    orca_2_4 = target["slicer_id"] == "OrcaSlicer"
    speed = {"type": "float", "exclusive_minimum": 0, "maximum": 1000}
    if target["family"] in PER_EXTRUDER_PROCESS_FAMILIES:
        speed["array"] = True
    fields = {
        "layer_height": {"type": "float", "exclusive_minimum": 0, "maximum": 1},
        "initial_layer_print_height": {"type": "float", "exclusive_minimum": 0, "maximum": 1},
        "wall_loops": {"type": "int", "minimum": 0, "maximum": 1000},
        "top_shell_layers": {"type": "int", "minimum": 0, "maximum": 1000},
        "bottom_shell_layers": {"type": "int", "minimum": 0, "maximum": 1000},
        "top_shell_thickness": {"type": "float", "minimum": 0},
        "sparse_infill_density": {"type": "percent", "minimum": 0, "maximum": 100},
        "sparse_infill_pattern": {"type": "enum",
                                  "values": ORCA_INFILL if target["family"] == "orca" else BBL_INFILL},
        "infill_wall_overlap": {"type": "percent", "minimum": 0, "maximum": 100},
        "brim_type": {"type": "enum", "values": BRIM_TYPES},
        "brim_width": {"type": "float", "minimum": 0, "maximum": 100},
        "enable_support": {"type": "bool"},
        "support_type": {"type": "enum", "values": SUPPORT_TYPES},
        "support_threshold_angle": {"type": "int", "minimum": 0, "maximum": 90},
        "support_on_build_plate_only": {"type": "bool"},
        "seam_position": {"type": "enum", "values": SEAM_POSITIONS + (["aligned_back"] if orca_2_4 else [])},
        "wall_generator": {"type": "enum", "values": ["classic", "arachne"]},
        "ironing_type": {"type": "enum", "values": IRONING_TYPES},
        "print_sequence": {"type": "enum", "values": ["by layer", "by object"]},
        "spiral_mode": {"type": "bool"},
        "skirt_loops": {"type": "int", "minimum": 0, "maximum": 10},
        "elefant_foot_compensation": {"type": "float", "minimum": 0, "maximum": 1},
        "prime_tower_brim_width": {"type": "float",
                                   "minimum": -1 if target["slicer_id"] in AUTO_TOWER_BRIM_TARGETS else 0},
        "prime_volume": {"type": "float", "minimum": 0},
        "wipe_tower_no_sparse_layers": {"type": "bool"},
        "top_surface_pattern": {"type": "enum", "values": SURFACE_PATTERNS},
        "bottom_surface_pattern": {"type": "enum", "values": SURFACE_PATTERNS},
        "ironing_flow": {"type": "percent", "minimum": 0, "maximum": 100},
        "ironing_spacing": {"type": "float", "minimum": 0, "maximum": 1},
        "ironing_speed": {"type": "float", "exclusive_minimum": 0, "maximum": 1000},
        "outer_wall_speed": dict(speed),
        "inner_wall_speed": dict(speed),
        "sparse_infill_speed": dict(speed),
        "travel_speed": dict(speed),
        "initial_layer_speed": dict(speed),
        "top_surface_speed": dict(speed),
        "support_speed": dict(speed),
    }
    if bbl:
        fields["sparse_infill_pattern"]["native_parse_values"] = BBL_INFILL + ["rectilinear"]
        fields["prime_tower_infill_gap"] = {"type": "percent", "minimum": 100, "maximum": 300}
        fields["prime_tower_rib_wall"] = {"type": "bool"}
    if target["family"] == "orca":
        fields["precise_outer_wall"] = {"type": "bool"}
        fields["wall_sequence"] = {"type": "enum", "values": WALL_SEQUENCES}
        fields["wipe_tower_cone_angle"] = {"type": "float", "minimum": 0, "maximum": 90}
        fields["wipe_tower_extra_spacing"] = {"type": "percent", "minimum": 100, "maximum": 300}
        if target["slicer_id"] in WALL_TYPES:
            fields["wipe_tower_wall_type"] = {"type": "enum", "values": ["rectangle", "cone", "rib"]}
    return fields


def process_contract(target):
    fields = process_fields(target)
    value_aliases = {
        "brim_type": {"auto": "auto_brim", "none": "no_brim", "ears": "brim_ears"},
        "seam_position": {"rear": "back"},
        "support_type": {"tree": "tree(auto)", "normal": "normal(auto)"},
    }
    # QIDIStudio keeps BambuStudio's infill patterns, where "zig-zag" is the rectilinear one.
    if target["family"] in ("bbl", "qdt"):
        value_aliases["sparse_infill_pattern"] = {"rectilinear": "zig-zag", "aligned_rectilinear": "alignedrectilinear"}
    return {
        "fields": fields,
        "aliases": {"infill_density": "sparse_infill_density", "perimeters": "wall_loops",
                    "first_layer_height": "initial_layer_print_height", "support_material": "enable_support",
                    "fill_pattern": "sparse_infill_pattern", "top_solid_layers": "top_shell_layers",
                    "bottom_solid_layers": "bottom_shell_layers"},
        "unsupported_fields": {
            "raft_layers": "rafts are kept as the native process profile sets them",
            "nozzle_diameter": "the nozzle belongs to the machine binding, not to the process",
        },
        "value_aliases": value_aliases,
        "source": provenance(target),
    }


def material_contract(target):
    return {
        "fields": {
            "nozzle_temperature": {"type": "int", "minimum": 150, "maximum": 350, "array": True},
            "nozzle_temperature_initial_layer": {"type": "int", "minimum": 150, "maximum": 350, "array": True},
            "filament_flow_ratio": {"type": "float", "exclusive_minimum": 0, "maximum": 2, "array": True},
            "filament_max_volumetric_speed": {"type": "float", "exclusive_minimum": 0, "maximum": 200,
                                              "array": True},
            "textured_plate_temp": {"type": "int", "minimum": 0, "maximum": 120, "array": True},
            "hot_plate_temp": {"type": "int", "minimum": 0, "maximum": 120, "array": True},
        },
        "type_aliases": {"PLA+": "PLA", "PLA BASIC": "PLA", "PETG HF": "PETG", "PET-G": "PETG",
                         "TPU 95A": "TPU", "FLEX": "TPU"},
    }


# Native process keys the inventories record beyond the contract's own fields.
OBSERVED_PROCESS_KEYS = [
    "adaptive_layer_height", "bottom_surface_pattern", "bridge_flow", "bridge_speed", "brim_object_gap",
    "detect_thin_wall", "draft_shield", "enable_arc_fitting", "fuzzy_skin", "gap_infill_speed",
    "infill_direction", "internal_solid_infill_speed", "ironing_flow", "ironing_spacing", "ironing_speed",
    "only_one_wall_top", "raft_layers", "reduce_crossing_wall", "resolution", "skirt_distance",
    "skirt_height", "support_base_pattern", "support_interface_pattern", "support_object_xy_distance",
    "support_style", "timelapse_type", "top_surface_pattern", "top_surface_speed",
    "tree_support_branch_angle", "wall_infill_order", "xy_contour_compensation", "xy_hole_compensation",
]


def native_field_inventory(target, contract):
    fields = {}
    for key, field in contract["fields"].items():
        fields[key] = {"native_export_shape": "array" if field.get("array") else "scalar",
                       "definitions": [{"type": field["type"]}], "profile_groups": ["process"]}
    for key in OBSERVED_PROCESS_KEYS:
        fields.setdefault(key, {"native_export_shape": "scalar", "definitions": [{"type": "text"}],
                                "profile_groups": ["process"]})
    # Seen only behind a condition of the settings page: evidence stays unverified.
    fields.setdefault("ironing_angle", {"definitions": [{"type": "float", "conditions": ["ironing_type != no ironing"]}],
                                        "profile_groups": ["process"]})
    fields.setdefault("printable_height", {"native_export_shape": "scalar", "definitions": [{"type": "float"}],
                                           "profile_groups": ["machine"]})
    # Every option a saved project of this slicer holds is native evidence, in the shape it is saved in.
    tables, _ = option_inventory.inventory(target["slicer_id"])
    for kind, table in tables.items():
        for key, value in table.items():
            fields.setdefault(key, {"native_export_shape": "array" if isinstance(value, list) else "scalar",
                                    "profile_groups": [kind]})
    return {
        "slicer_id": target["slicer_id"],
        "application_version": target["version"],
        "source": contract["source"],
        "fields": dict(sorted(fields.items())),
    }
