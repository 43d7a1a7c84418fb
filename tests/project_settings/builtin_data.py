"""A crafted data directory for the built-in road: one slicer version, one machine and nozzle."""

import copy

SNAPSHOT = {
    "array_rules": [
        {"keys": ["filament_type", "filament_colour", "nozzle_temperature", "hot_plate_temp"],
         "material_source_override": True},
    ],
    "ignored_native_profile_keys": ["filament_notes_extra"],
    "native_schema_defaults": {"values": {"nozzle_temperature": "215", "enable_support": "0"}},
}


def crafted_tree():
    return copy.deepcopy({
        "translations/targets/slicer.json": {
            "target_contract": {"slicer_id": "Slicer", "application_version": "1.0",
                                "saved_project_format_version": "1.0.0.7"},
            "native_project_defaults": {"curr_bed_type": "High Temp Plate"},
            "build_plate_bindings": [
                {"build_plate_uid": "hot", "project_value": "High Temp Plate", "plate_value": "hot_plate",
                 "sidecar_value": "hot_plate"},
                {"build_plate_uid": "cool", "project_value": "Cool Plate", "plate_value": "cool_plate",
                 "sidecar_value": "cool_plate"},
            ],
            "machine_bindings": [
                {"machine_uid": "m1", "nozzle_uid": "n04", "source_profile_name": "Machine 0.4",
                 "printer_model": "M1", "nozzle_diameter": ["0.4"]},
            ],
            "package_dialect": {"filament_snapshot": SNAPSHOT},
            "process_settings_contract": {"fields": {"layer_height": {"type": "number"}}},
        },
        "translations/canonical.json": {
            "machines": [{"machine_uid": "m1", "supported_nozzle_uids": ["n04"],
                          "supported_build_plate_uids": ["hot", "cool"]}],
            "nozzles": [{"nozzle_uid": "n04"}],
            "build_plates": [{"build_plate_uid": "hot"}, {"build_plate_uid": "cool"}],
        },
        "native_project_sources/source-index.json": {
            "schema_version": 1,
            "sources": [{
                "slicer_id": "Slicer", "application_version": "1.0", "machine_uid": "m1", "nozzle_uid": "n04",
                "source_machine_profile_name": "Machine 0.4", "machine_profile_path": "machine.json",
                "availability": {"machine": "available", "process": "available", "material": "available"},
                "default_print_profile_name": "0.20mm",
                "default_filament_profile_names": ["Brand PLA"],
                "print_profile_options": [
                    {"name": "0.20mm", "path": "process/020.json"},
                    {"name": "Gone", "unavailable_reason": "not shipped"},
                ],
                "filament_profile_options": [
                    {"name": "Brand PLA", "path": "filament/pla.json"},
                    {"name": "Open PETG", "path": "filament/petg.json"},
                    {"name": "Wide PLA", "path": "filament/wide.json"},
                ],
            }],
            "references": {},
        },
        "native_project_sources/machine.json": {
            "printer_model": "M1", "nozzle_diameter": ["0.4"], "version": "1.0.0.1", "inherits": "",
            "printer_settings_id": "Machine 0.4", "enable_support": "1"},
        "native_project_sources/process/020.json": {"layer_height": "0.2", "setting_id": "P1"},
        "native_project_sources/filament/pla.json": {
            "filament_type": ["PLA"], "nozzle_temperature": ["220"], "hot_plate_temp": ["60"],
            "compatible_printers": ["Machine 0.4"], "filament_id": "F1", "filament_notes_extra": "x"},
        "native_project_sources/filament/petg.json": {
            "filament_type": ["PETG"], "hot_plate_temp": ["70"], "compatible_printers": []},
        "native_project_sources/filament/wide.json": {
            "filament_type": ["PLA"], "nozzle_temperature": ["220", "225"], "hot_plate_temp": ["60"],
            "compatible_printers": []},
    })


def request(**members):
    base = {"project_source": "zorvik_native", "slicer_id": "Slicer", "application_version": "1.0",
            "machine_uid": "m1", "nozzle_uid": "n04",
            "source_materials": [{"material_type": "PLA", "colour": "#FF0000"},
                                 {"material_type": "PETG", "colour": "#00FF00"}]}
    base.update(members)
    return {key: value for key, value in base.items() if value is not None}


def source_of(tree):
    return tree["native_project_sources/source-index.json"]["sources"][0]


def packaged_target(filename):
    """A packaged target document, for crafted trees that must compose through every step."""
    import json
    from pathlib import Path

    import zorvik_metadata as zm

    path = Path(zm.__file__).resolve().parent / "zorvik_metadata_data" / "translations" / "targets" / filename
    return json.loads(path.read_text(encoding="utf-8"))


def composing_tree():
    """The crafted tree with the packaged OrcaSlicer dialect and contracts, so the core runs."""
    tree = crafted_tree()
    target = packaged_target("orca-slicer-2.4.2.json")
    crafted = tree["translations/targets/slicer.json"]
    dialect = target["package_dialect"]
    defaults = dialect["filament_snapshot"].setdefault("native_schema_defaults", {}).setdefault("values", {})
    defaults.update(SNAPSHOT["native_schema_defaults"]["values"])
    dialect["filament_snapshot"].setdefault("ignored_native_profile_keys", []).extend(
        SNAPSHOT["ignored_native_profile_keys"])
    crafted.update(package_dialect=dialect, process_settings_contract=target["process_settings_contract"],
                   material_settings_contract=target.get("material_settings_contract", {}))
    return tree
