"""Package dialects: how each target slicer lays out and names the members of its 3MF project."""

from filament_keys import BBL_SLOT_KEYS, ORCA_SLOT_KEYS, QDT_SLOT_KEYS, SLOT_KEYS_BY_SLICER
import metadata
import option_inventory
import project_slot_keys

SLOT_KEYS = {"bbl": BBL_SLOT_KEYS, "qdt": QDT_SLOT_KEYS, "orca": ORCA_SLOT_KEYS}

SCHEMA_DEFAULTS = {
    "bbl": {"filament_extruder_variant": ["Direct Drive Standard"], "filament_printable": ["3"],
            "filament_scarf_seam_type": ["none"]},
    "qdt": {"filament_is_support": ["0"], "filament_soluble": ["0"]},
    "orca": {"filament_shrink": ["100%"], "filament_shrinkage_compensation_z": ["100%"],
             "filament_stamping_distance": ["0"]},
}

# Targets whose project names the prime tower wall style, with the texts they write.
WALL_TYPES = {
    "BambuStudio": {"key": "prime_tower_rib_wall", "values": {"rectangle": "0", "rib": "1"}},
    "OrcaSlicer": {"key": "wipe_tower_wall_type", "values": {"rectangle": "rectangle", "rib": "rib"}},
    "ElegooSlicer": {"key": "wipe_tower_wall_type", "values": {"rectangle": "rectangle", "rib": "rib"}},
    "SnapmakerOrca": {"key": "wipe_tower_wall_type", "values": {"rectangle": "rectangle", "rib": "rib"}},
    "FlashStudio": {"key": "wipe_tower_wall_type", "values": {"rectangle": "rectangle", "rib": "rib"}},
}

# How each target fits an imported project's slots to a palette; a target not named has none of these.
#   registry_source_compacts: a source with a registry profile compacts its slots to the palette whatever
#     its slot count;
#   normalised_difference_list: the difference list is read back into the slot layout, the filament
#     diameter defaulted and the palette colours recorded as changed;
#   first_variant_per_slot: every per-variant array keeps each slot's first variant, "always" or on a
#     "compact" layout;
#   compact_per_extruder_groups: a compact layout keeps the first entry of each slot's per-extruder group;
#   native_slot_fields: the slicer's own per-slot fields are written for every slot;
#   untyped_slots_take_default_profile: a palette slot without a material type takes the project's
#     default filament preset;
#   palette_flush_matrix_one_nozzle: a palette rebuilds the flush matrix as one nozzle's block.
SOURCE_PALETTE = {
    "OrcaSlicer": {"first_variant_per_slot": "compact", "compact_per_extruder_groups": True},
    "QIDIStudio": {"normalised_difference_list": True, "untyped_slots_take_default_profile": True},
    "ElegooSlicer": {"normalised_difference_list": True},
    "FlashStudio": {"registry_source_compacts": True, "first_variant_per_slot": "always",
                    "native_slot_fields": True, "palette_flush_matrix_one_nozzle": True},
}


def source_palette(target):
    flags = SOURCE_PALETTE.get(target["slicer_id"], {})
    return {
        "registry_source_compacts": flags.get("registry_source_compacts", False),
        "normalised_difference_list": flags.get("normalised_difference_list", False),
        "first_variant_per_slot": flags.get("first_variant_per_slot", "never"),
        "compact_per_extruder_groups": flags.get("compact_per_extruder_groups", False),
        "native_slot_fields": flags.get("native_slot_fields", False),
        "untyped_slots_take_default_profile": flags.get("untyped_slots_take_default_profile", False),
        "palette_flush_matrix_one_nozzle": flags.get("palette_flush_matrix_one_nozzle", False),
    }


def array_rules(target):
    slicer = target["slicer_id"]
    slot_keys = SLOT_KEYS[target["family"]] + SLOT_KEYS_BY_SLICER.get(slicer, [])
    slot_keys += [k for k in project_slot_keys.MATERIAL_KEYS.get(slicer, []) if k not in slot_keys]
    assignment_keys = [k for k in SLOT_KEYS[target["family"]] if k == "filament_map"]
    assignment_keys += project_slot_keys.ASSIGNMENT_KEYS.get(slicer, [])
    slot_keys += [k for k in option_inventory.per_slot_keys(slicer) if k not in slot_keys + assignment_keys]
    slot_keys = [k for k in slot_keys if k not in project_slot_keys.VARIABLE_LENGTH_KEYS.get(slicer, [])]
    rules = [{
        "selection": "default_or_group", "group_size": 1, "material_source_override": True,
        "keys": [k for k in slot_keys if k not in ("filament_self_index", "filament_map")],
    }]
    if "filament_self_index" in slot_keys or slicer in project_slot_keys.SLOT_INDEX_SLICERS:
        rules.append({"selection": "slot_index", "group_size": 1, "material_source_override": False,
                      "keys": ["filament_self_index"]})
    if assignment_keys:
        rules.append({"selection": "default", "group_size": 1, "material_source_override": False,
                      "keys": sorted(set(assignment_keys))})
    rules.append({"selection": "group", "group_size": 2, "material_source_override": False,
                  "keys": ["flush_volumes_vector"]})
    rules.append({"selection": "matrix", "group_size": 1, "material_source_override": False,
                  "keys": ["flush_volumes_matrix"]})
    return rules


def filament_snapshot(target):
    return {
        "difference_list_key": "different_settings_to_system",
        "filament_slot_offset": 1,
        "trailing_entry_count": 1,
        "array_rules": array_rules(target),
        "ignored_native_profile_keys": (["filament_dev_ams_drying_temperature", "filament_dev_ams_drying_time"]
                                        if target["family"] == "bbl" else []),
        "native_schema_defaults": {"values": {**option_inventory.schema_defaults(target["slicer_id"]),
                                              **SCHEMA_DEFAULTS[target["family"]]}},
        "saved_identity_keys": project_slot_keys.SAVED_IDENTITY_KEYS[target["slicer_id"]],
        "cut_retraction_filament_keys": ["filament_long_retractions_when_cut",
                                         "filament_retraction_distances_when_cut"],
        "cut_retraction_machine_keys": ["long_retractions_when_cut", "retraction_distances_when_cut"],
        "merged_difference_list_singleton": False,
        # Every one of these slicers saves one difference entry per filament slot, so material
        # keys belong to their slot's entry and slot selections move the entries with the slots.
        "scoped_difference_entries": True,
    }


def wipe_tower(target):
    dialect = {
        "enabled_key": "enable_prime_tower",
        "x_key": "wipe_tower_x",
        "y_key": "wipe_tower_y",
        "width_key": "prime_tower_width",
        "rotation_key": "wipe_tower_rotation_angle",
        "process_difference_key": "different_settings_to_system",
    }
    if target["slicer_id"] in WALL_TYPES:
        dialect["wall_type"] = WALL_TYPES[target["slicer_id"]]
    return dialect


def wipe_tower_placement(target):
    if target["family"] == "bbl":
        return {
            "native_defaults": {"prime_tower_brim_width": "3", "prime_tower_extra_rib_length": "0",
                                "prime_tower_fillet_wall": "1", "prime_tower_infill_gap": "150%",
                                "prime_tower_rib_wall": "1", "prime_tower_rib_width": "8",
                                "wipe_tower_rotation_angle": "0"},
            "wall_type_key": "prime_tower_rib_wall", "wall_type_rib_value": "1",
            "depth_spacing_key": "prime_tower_infill_gap", "rib_width_key": "prime_tower_rib_width",
            "extra_rib_length_key": "prime_tower_extra_rib_length",
            "rib_body_geometry": "square_from_planned_depth",
            "cyclic_toolchanges": False,
            "native_preview_x_guard": {"brim_key": "prime_tower_brim_width", "base_margin_mm": 3},
        }
    defaults = {"prime_tower_brim_width": "3", "wipe_tower_rotation_angle": "0"}
    if target["family"] == "qdt":
        # QIDIStudio's prime tower has no rib walls and no spacing setting.
        return {"native_defaults": defaults, "cyclic_toolchanges": False}
    defaults.update({"wipe_tower_extra_spacing": "100%", "wipe_tower_rib_width": "8",
                     "wipe_tower_extra_rib_length": "0", "wipe_tower_fillet_wall": "1"})
    placement = {"native_defaults": defaults, "depth_spacing_key": "wipe_tower_extra_spacing",
                 "rib_width_key": "wipe_tower_rib_width", "extra_rib_length_key": "wipe_tower_extra_rib_length",
                 "cyclic_toolchanges": target["slicer_id"] == "SnapmakerOrca"}
    if target["slicer_id"] in WALL_TYPES:
        defaults["wipe_tower_wall_type"] = "rectangle"
        placement["wall_type_key"] = "wipe_tower_wall_type"
        placement["wall_type_rib_value"] = "rib"
    return placement


def flush_volume_defaults(target):
    # Every slicer saves 140 mm3 to unload and to load per filament. BambuStudio and FlashStudio
    # save one matrix block per nozzle. Only BambuStudio 2 gets a default multiplier per nozzle:
    # the other slicers' projects often hold one plain text there, which must stay as it is.
    per_nozzle = target["family"] == "bbl" or target["slicer_id"] == "FlashStudio"
    multipliers = {"flush_multiplier": "1"} if target["family"] == "bbl" else {}
    return {"matrix_per_nozzle": per_nozzle, "load_unload_volumes": ["140", "140"],
            "nozzle_multipliers": multipliers}


def package_dialect(target):
    return {
        "filament_snapshot": filament_snapshot(target),
        "flush_volume_defaults": flush_volume_defaults(target),
        "source_palette": source_palette(target),
        "wipe_tower": wipe_tower(target),
        "wipe_tower_placement": wipe_tower_placement(target),
        **metadata.package_members(target),
    }
