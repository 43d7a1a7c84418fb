import json

import pytest
import zorvik_metadata as zm

from conftest import request

ORDINARY_PARTS = {
    "source_model": "3D/3dmodel.model",
    "project_settings": "Metadata/project_settings.config",
    "model_settings": "Metadata/model_settings.config",
    "slice_info": "Metadata/slice_info.config",
    "plate_sidecar": "Metadata/plate_1.json",
    "wipe_tower_placement": "Metadata/wipe_tower_placement.json",
}


@pytest.mark.parametrize("slicer_id", [
    "BambuStudio", "OrcaSlicer", "QIDIStudio", "ElegooSlicer", "AnycubicSlicerNext", "FlashStudio", "SnapmakerOrca",
])
def test_names_the_members_each_target_saves(slicer_id):
    assert json.loads(zm.template_import_parts(request(slicer_id))) == ORDINARY_PARTS


def test_prusa_slicer_keeps_its_settings_in_one_native_member():
    text = zm.template_import_parts(request_json=request("PrusaSlicer", "3.0.0-alpha12"))
    assert text == ('{"model_settings":"Metadata/PrusaSlicer3_project.json","plate_sidecar":"",'
                    '"project_settings":"Metadata/PrusaSlicer3_project.json","slice_info":"",'
                    '"source_model":"3D/3dmodel.model","wipe_tower_placement":"Metadata/wipe_tower_placement.json"}')


def dialect(**changes):
    members = {
        "settings_parts": {"project_settings": "P", "model_settings": "M", "slice_info": "S", "plate_sidecar": "J"},
        "metadata_components": {"model_relationships": {"source": "3D/model"},
                                "wipe_tower_placement": {"path": "W"}},
    }
    members.update(changes)
    return members


def compact(value):
    return json.dumps(value, separators=(",", ":"))


CRAFTED_TARGETS = [
    ({"package_dialect": dialect()}, {"result": compact({
        "model_settings": "M", "plate_sidecar": "J", "project_settings": "P", "slice_info": "S",
        "source_model": "3D/model", "wipe_tower_placement": "W"})}),
    ({}, "package_dialect"),
    ({"package_dialect": []}, "package_dialect"),
    ({"project_format": "prusa3"}, "package_dialect"),
    ({"package_dialect": dialect(settings_parts=None)}, "settings_parts"),
    ({"package_dialect": dialect(metadata_components={"wipe_tower_placement": {"path": "W"}})},
     "model_relationships"),
    ({"package_dialect": dialect(metadata_components={"model_relationships": {"source": "3D/model"}})},
     "wipe_tower_placement"),
    ({"package_dialect": dialect(metadata_components={"model_relationships": {}, "wipe_tower_placement": {}})},
     "source"),
    ({"package_dialect": dialect(settings_parts={"project_settings": "P", "model_settings": "M", "slice_info": 1})},
     "slice_info"),
    ({"package_dialect": dialect(settings_parts={"project_settings": "P", "model_settings": "M", "slice_info": "S"})},
     "plate_sidecar"),
    ({"package_dialect": dialect(metadata_components={"model_relationships": {"source": "3D/model"},
                                                      "wipe_tower_placement": {"path": None}})}, "path"),
    # PrusaSlicer 3 paths are fixed: its dialect only has to be there.
    ({"project_format": "prusa3", "package_dialect": {}}, {"result": compact({
        "model_settings": "Metadata/PrusaSlicer3_project.json", "plate_sidecar": "",
        "project_settings": "Metadata/PrusaSlicer3_project.json", "slice_info": "",
        "source_model": "3D/3dmodel.model", "wipe_tower_placement": "Metadata/wipe_tower_placement.json"})}),
]


def test_reads_the_paths_from_the_dialect(crafted_data):
    files = {
        f"translations/targets/t{i}.json": {"target_contract": {"slicer_id": f"T{i}", "application_version": "1"},
                                            **document}
        for i, (document, _) in enumerate(CRAFTED_TARGETS)
    }
    records = crafted_data(files, [("template_import_parts", request(f"T{i}")) for i in range(len(CRAFTED_TARGETS))])
    assert records == [
        {"error": "ValueError", "message": "Zorvik target is missing " + outcome} if isinstance(outcome, str)
        else outcome
        for _, outcome in CRAFTED_TARGETS
    ]
