"""Built-in projects hold the per-slot identity keys a save of their slicer holds, in its shape, on
every road that sizes the palette."""
import json
from pathlib import Path

import pytest

import zorvik_metadata as zm

TARGETS = Path(zm.__file__).resolve().parent / "zorvik_metadata_data" / "translations" / "targets"
SUPPORTED = json.loads((TARGETS.parent / "supported-targets.json").read_text(encoding="utf-8"))["targets"]
ORDINARY = [(t["slicer_id"], t["application_version"], t["filename"]) for t in SUPPORTED
            if t["slicer_id"] != "PrusaSlicer"]
COLOURS = ["#101010", "#202020", "#303030", "#404040", "#505050"]


def identity_forms(filename):
    target = json.loads((TARGETS / filename).read_text(encoding="utf-8"))
    return target["package_dialect"]["filament_snapshot"]["saved_identity_keys"]


def builtin_request(slicer_id, version, count):
    """The first machine with `count` slots, each naming one of its offered presets in turn."""
    source = zm.list_machines(slicer_id, version)["sources"][0]
    base = {"slicer_id": slicer_id, "application_version": version, "machine_uid": source["machine_uid"],
            "nozzle_uid": source["nozzle_uid"], "project_source": "zorvik_native"}
    offered = [o for o in zm.list_project_options(base)["filament_profiles"] if o["available"]]
    chosen = [offered[k % len(offered)] for k in range(count)]
    return {**base, "source_materials": [
        {"material_type": o["material_type"], "native_filament_profile_name": o["name"], "colour": COLOURS[k]}
        for k, o in enumerate(chosen)]}


def check_identity(project, forms, ids=None):
    count = len(project["filament_settings_id"])
    for key, form in forms.items():
        value = project[key]
        if form == "preset_filament_id":
            assert len(value) == count and all(isinstance(v, str) and v for v in value), key
            if ids is not None:
                assert value == ids
        elif form == "empty_slot_parents":
            assert value == [""] * (count + 2), key
        elif isinstance(form, list):
            assert value == form * count, key
        else:
            assert value == form, key


@pytest.mark.parametrize("count", [1, 2, 5])
@pytest.mark.parametrize("slicer_id, version, filename", ORDINARY)
def test_builtin_projects_hold_the_saved_identity_keys(slicer_id, version, filename, count):
    forms = identity_forms(filename)
    assert "filament_ids" in forms and "filament_notes" in forms
    project = zm.compose_project_settings(builtin_request(slicer_id, version, count))["project_settings"]
    assert len(project["filament_settings_id"]) == count
    check_identity(project, forms)
    # A compact palette of two of the five slots keeps the shape and moves each slot's identity.
    if count == 5:
        request = {"slicer_id": slicer_id, "application_version": version, "hardware_mode": "preserve_source",
                   "filament_slot_mode": "compact", "filament_source_slots": [3, 1],
                   "source_materials": [{"colour": "#AA0000"}, {"colour": "#00AA00"}]}
        compact = zm.compose_project_settings(project, request)["project_settings"]
        check_identity(compact, forms, [project["filament_ids"][k] for k in (3, 1)])


@pytest.mark.parametrize("slicer_id, version, machine_uid, presets, ids, notes", [
    ("BambuStudio", "02.08.02.61", "bambu:x1c", ["Bambu PLA Basic @BBL X1C", "Bambu ABS @BBL X1C"],
     ["GFA00", "GFB00"], ""),
    ("OrcaSlicer", "2.4.2", "voron:v2_4_350", ["Generic PETG @System", "Generic TPU @System"],
     ["OGFG99", "OGFU99"], ["", ""]),
    ("ElegooSlicer", "1.5.3.5", "elegoo:centauri_carbon", ["Elegoo PLA @ECC", "Elegoo PETG PRO @ECC"],
     ["EPLAB00", "EPETGPROB00"], ["", ""]),
])
def test_builtin_filament_ids_are_the_presets_ids(slicer_id, version, machine_uid, presets, ids, notes):
    request = {"slicer_id": slicer_id, "application_version": version, "machine_uid": machine_uid,
               "nozzle_uid": "nozzle:0.4mm", "project_source": "zorvik_native",
               "source_materials": [{"native_filament_profile_name": name, "colour": COLOURS[k]}
                                    for k, name in enumerate(presets)]}
    project = zm.compose_project_settings(request)["project_settings"]
    assert (project["filament_ids"], project["filament_notes"]) == (ids, notes)
