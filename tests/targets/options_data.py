"""A crafted data directory for the option queries: one slicer version, one machine and nozzle."""

import copy


def profile(**settings):
    return settings


def crafted_tree():
    """One slicer version with one machine/nozzle source, three plates and a handful of presets."""
    return copy.deepcopy({
        "translations/targets/slicer.json": {
            "target_contract": {"slicer_id": "Slicer", "application_version": "1.0"},
            "build_plate_bindings": [
                {"build_plate_uid": "textured", "project_value": "Textured PEI Plate", "plate_value": "pte",
                 "sidecar_value": "textured_plate"},
                {"build_plate_uid": "hot", "project_value": "High Temp Plate", "plate_value": "hot_plate",
                 "sidecar_value": "hot_plate"},
                {"build_plate_uid": "cool", "project_value": "Cool Plate", "plate_value": "cool_plate",
                 "sidecar_value": "cool_plate"},
            ],
            "machine_bindings": [
                {"machine_uid": "m1", "nozzle_uid": "n04", "source_profile_name": "Machine 0.4"},
            ],
            "process_settings_contract": {"fields": {"layer_height": {"type": "number"}}},
        },
        "translations/canonical.json": {
            "machines": [
                {"machine_uid": "m1", "supported_nozzle_uids": ["n04"],
                 "supported_build_plate_uids": ["cool", "hot"]},
            ],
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
                    {"name": "0.12mm", "path": "process/012.json"},
                    {"name": "Missing"},
                    {"name": "Gone", "unavailable_reason": "not shipped"},
                ],
                "filament_profile_options": [
                    {"name": "Brand PLA", "path": "filament/pla.json"},
                    {"name": "Other PLA", "path": "filament/other.json"},
                    {"name": "No Type", "path": "filament/untyped.json"},
                    {"name": "Open PETG", "path": "filament/petg.json"},
                    {"name": "Unshipped"},
                ],
                "compatibility_project": {"source_slicer_id": "Other", "source_application_version": "2.0",
                                          "source_profile_name": "Machine 0.4 (other)", "path": "compat.json"},
            }],
            "references": {
                "process/012.json": {"inherits:base process": "process/base.json"},
                "filament/pla.json": {"inherits:base pla": "filament/base_pla.json"},
            },
        },
        "native_project_sources/machine.json": profile(printer_model="M1", nozzle_diameter=["0.4"]),
        "native_project_sources/process/020.json": profile(layer_height="0.2"),
        "native_project_sources/process/012.json": profile(inherits="base process"),
        "native_project_sources/process/base.json": profile(layer_height="0.12"),
        "native_project_sources/filament/base_pla.json": profile(filament_type=[" pla "], hot_plate_temp=["60"]),
        "native_project_sources/filament/pla.json": profile(
            inherits="base pla", filament_vendor=["Brand A", "Brand B"], compatible_printers=["Machine 0.4"],
            cool_plate_temp=["0", "0"]),
        "native_project_sources/filament/other.json": profile(
            filament_type="PLA", compatible_printers=["Other Machine"]),
        "native_project_sources/filament/untyped.json": profile(compatible_printers=[]),
        "native_project_sources/filament/petg.json": profile(
            filament_type=["PETG", "petg"], filament_vendor="Solo", compatible_printers=[],
            cool_plate_temp=[0, 0.0], hot_plate_temp=[]),
    })


def options_request(**members):
    request = {"slicer_id": "Slicer", "application_version": "1.0", "machine_uid": "m1", "nozzle_uid": "n04"}
    request.update(members)
    return {key: value for key, value in request.items() if value is not None}


def source_of(tree):
    return tree["native_project_sources/source-index.json"]["sources"][0]
