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
import project_slot_keys  # noqa: E402
from filament_keys import CANONICAL_MATERIALS  # noqa: E402
from hardware import BUILD_PLATE_NAMES, NOZZLE_NAMES, PRUSA_TARGET, TARGETS  # noqa: E402
from native_sources import NOZZLE_UIDS, build_target_sources  # noqa: E402
import option_inventory  # noqa: E402
from profile_tree import resolve  # noqa: E402
import prusa3  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]
DATA = ROOT / "zorvik_metadata_data"
SOURCES = DATA / "native_project_sources"

def write_json(path, value):
    # Compact: every call of the module parses every target document whole, and indentation
    # was a third of their bytes. The tables here are what people read and edit.
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(value, ensure_ascii=False, separators=(",", ":")) + "\n", encoding="utf-8")


def material_tables(target, tree, sources):
    """Material bindings, the presets they name and the shared parameter bodies of those presets."""
    bindings, profiles, parameter_sets = [], {}, {}
    for source, filaments, _ in sources:
        bound = set()
        for name, material, path in filaments:
            # One canonical material names one preset per machine: the first offered one. A preset of
            # a material without a canonical identity (ASA) is offered but bound to nothing.
            if material is None or material in bound:
                continue
            bound.add(material)
            resolved = resolve(tree, path)
            key = f"{target['slicer_id']}:{name}"
            bindings.append({
                "machine_uid": source["machine_uid"], "nozzle_uid": source["nozzle_uid"],
                "material_uid": f"material:{material}", "write_policy": "target_native_preset",
                "material_profile_key": key, "native_profile_id": name, "native_filament_id": resolved.get("filament_id", ""),
                "native_material_type": resolved["filament_type"][0],
                "native_vendor": resolved["filament_vendor"][0],
            })
            profiles[key] = {"material_profile_key": key, "material_uid": f"material:{material}",
                             "native_profile_id": name, "target_parameter_set_key": key + " parameters"}
            managed = ["filament_end_gcode", "filament_start_gcode", "nozzle_temperature",
                       "nozzle_temperature_initial_layer"]
            parameters = {k: {"cardinality": "per_slot", "values": list(resolved[k])} for k in managed}
            for extra in project_slot_keys.NATIVE_GCODE_KEYS.get(target["slicer_id"], []):
                managed.append(extra)
                parameters[extra] = {"cardinality": "per_slot", "values": list(resolved.get(extra, [""]))}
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
        bound = set()
        for name in prusa3.MACHINE_PRESETS[machine["uid"]]:
            # One canonical material names one preset per machine: the first the machine loads; ASA has none.
            entry = prusa3.PRESETS[name]
            if entry["material"] is None or entry["material"] in bound:
                continue
            bound.add(entry["material"])
            values = prusa3.slot_values(name)
            key = f"{target['slicer_id']}:{name}"
            material_bindings.append({
                "machine_uid": machine["uid"], "nozzle_uid": "nozzle:0.4mm",
                "material_uid": f"material:{entry['material']}", "write_policy": "target_native_preset",
                "material_profile_key": key, "native_profile_id": name, "native_filament_id": name,
                "native_material_type": values["filament_type"],
                "native_vendor": entry["vendor"]})
            profiles[key] = {"material_profile_key": key, "material_uid": f"material:{entry['material']}",
                             "native_profile_id": name, "target_parameter_set_key": key + " parameters"}
            parameter_sets[key] = {
                "target_parameter_set_key": key + " parameters",
                "managed_parameter_keys": ["filament_end_gcode", "filament_start_gcode"],
                "target_parameters": {
                    "filament_end_gcode": {"cardinality": "per_slot", "values": [values["end_filament_gcode"]]},
                    "filament_start_gcode": {"cardinality": "per_slot", "values": [values["start_filament_gcode"]]}}}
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
                "machine_uid": machine["uid"], "name": machine.get("name", machine["model"]),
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
