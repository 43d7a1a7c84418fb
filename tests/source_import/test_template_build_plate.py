import json

import pytest
import zorvik_metadata as zm

from conftest import request

COOL = {"build_plate_uid": "build_plate:cool_plate", "project_value": "Cool Plate", "plate_value": "Cool Plate",
        "sidecar_value": "cool_plate"}
HOT = {"build_plate_uid": "build_plate:smooth_pei", "project_value": "High Temp Plate",
       "plate_value": "High Temp Plate", "sidecar_value": "hot_plate"}
TEXTURED = {"build_plate_uid": "build_plate:textured_pei", "project_value": "Textured PEI Plate",
            "plate_value": "Textured PEI Plate", "sidecar_value": "textured_plate"}
ENGINEERING = {"build_plate_uid": "build_plate:engineering_plate", "project_value": "Engineering Plate",
               "plate_value": "Engineering Plate", "sidecar_value": "eng_plate"}


def resolve(model_plate, sidecar, project, default="", slicer_id="BambuStudio"):
    return json.loads(zm.resolve_template_build_plate(request(slicer_id), default, model_plate, sidecar, project))


@pytest.mark.parametrize("model_plate, sidecar, project, default, binding", [
    ("Cool Plate", "hot_plate", "Engineering Plate", "", COOL),
    (None, "hot_plate", "Engineering Plate", "", HOT),
    (None, None, "Engineering Plate", "", ENGINEERING),
    # "Default" and empty values name no plate: the next value decides.
    ("Default", "hot_plate", None, "", HOT),
    ("", "", "Cool Plate", "", COOL),
    ("Default", "Default", "Default", "build_plate:cool_plate", COOL),
    # No value: the caller's default plate, else the textured plate.
    (None, None, None, "build_plate:engineering_plate", ENGINEERING),
    (None, None, None, "", TEXTURED),
    # A named plate wins over the caller's default.
    (None, "textured_plate", None, "build_plate:cool_plate", TEXTURED),
])
def test_resolves_the_first_plate_the_template_names(model_plate, sidecar, project, default, binding):
    assert resolve(model_plate, sidecar, project, default) == binding


@pytest.mark.parametrize("model_plate, sidecar, project, value", [
    # The first named value decides alone, even when a later one would match.
    ("Smooth PEI", "hot_plate", "High Temp Plate", "Smooth PEI"),
    (None, "High Temp Plate", None, "High Temp Plate"),
    (None, None, "hot_plate", "hot_plate"),
    (None, None, "cool plate", "cool plate"),
    (None, "Default ", None, "Default "),
])
def test_refuses_a_plate_the_target_does_not_bind(model_plate, sidecar, project, value):
    with pytest.raises(ValueError, match=rf"^Custom 3MF template has unsupported build plate '{value}'$"):
        resolve(model_plate, sidecar, project)


def test_plates_follow_each_target():
    # The Supertack plate exists on BambuStudio and not on QIDIStudio.
    assert resolve(None, "supertack_plate", None)["build_plate_uid"] == "build_plate:supertack"
    with pytest.raises(ValueError, match=r"^Custom 3MF template has unsupported build plate 'supertack_plate'$"):
        resolve(None, "supertack_plate", None, slicer_id="QIDIStudio")


def test_an_unknown_default_plate_is_missing_from_the_target():
    with pytest.raises(ValueError, match=r"^Zorvik target is missing its default build plate$"):
        resolve(None, None, None, "build_plate:glass")


@pytest.mark.parametrize("model_plate, sidecar, default, resolution", [
    (None, None, "", "textured"),
    ("Cool Plate", "hot_plate", "prusa-sheet:textured", "textured"),
    (None, None, "prusa-sheet:satin", "satin"),
])
def test_prusa_slicer_takes_the_native_sheet(model_plate, sidecar, default, resolution):
    project = "satin" if resolution == "satin" else "textured"
    assert resolve(model_plate, sidecar, project, default, "PrusaSlicer") == {
        "build_plate_uid": "prusa-sheet:" + project, "project_value": project, "plate_value": project,
        "sidecar_value": project}


def test_prusa_slicer_accepts_any_sheet_without_a_default():
    assert resolve(None, None, "engraved", "", "PrusaSlicer")["build_plate_uid"] == "prusa-sheet:engraved"


@pytest.mark.parametrize("project, default, message", [
    (None, "", "Prusa sheet resolution requires the native project's sheet type"),
    ("", "prusa-sheet:", "Prusa sheet resolution requires the native project's sheet type"),
    ("smooth", "prusa-sheet:textured", "Prusa template sheet differs from the selected native sheet"),
    ("smooth", "build_plate:smooth_pei", "Prusa template sheet differs from the selected native sheet"),
])
def test_prusa_slicer_refuses_a_missing_or_other_sheet(project, default, message):
    with pytest.raises(ValueError, match=rf"^{message}$"):
        resolve("smooth", "smooth", project, default, "PrusaSlicer")


def target(slicer_id, **members):
    return {"target_contract": {"slicer_id": slicer_id, "application_version": "1"}, **members}


def test_reads_the_bindings_of_the_target(crafted_data):
    cool = {"build_plate_uid": "u:cool", "project_value": "Cool", "plate_value": "Cool", "sidecar_value": "cool"}
    glass = {"build_plate_uid": "u:glass", "project_value": "Glass", "plate_value": "Glass", "sidecar_value": "glass"}
    no_sidecar = {k: v for k, v in cool.items() if k != "sidecar_value"}
    files = {
        "translations/targets/a.json": target("A"),
        "translations/targets/b.json": target("B", build_plate_bindings=[cool, glass]),
        "translations/targets/c.json": target("C", build_plate_bindings=[no_sidecar, glass]),
        "translations/targets/d.json": target("D", build_plate_bindings=[{"build_plate_uid": 5}, glass]),
        "translations/targets/e.json": target("E", build_plate_bindings=[]),
        "translations/targets/f.json": target("F", project_format="prusa3"),
        "translations/targets/g.json": target("G", project_format=3),
    }
    records = crafted_data(files, [
        ("resolve_template_build_plate", request("A"), "", None, None, None),
        ("resolve_template_build_plate", request("B"), "", "Glass", None, None),
        # No textured plate bound and no default given.
        ("resolve_template_build_plate", request("B"), "", None, None, None),
        # A binding is read whole before it is returned, and each is checked as it is reached.
        ("resolve_template_build_plate", request("C"), "", "Cool", None, None),
        ("resolve_template_build_plate", request("C"), "", None, "glass", None),
        ("resolve_template_build_plate", request("C"), "", None, None, "Glass"),
        ("resolve_template_build_plate", request("D"), "u:glass", None, None, None),
        ("resolve_template_build_plate", request("D"), "", None, None, None),
        ("resolve_template_build_plate", request("E"), "", None, None, "Glass"),
        ("resolve_template_build_plate", request("F"), "", None, None, "satin"),
        ("resolve_template_build_plate", request("G"), "", None, None, "satin"),
    ])
    assert records == [
        {"error": "ValueError", "message": "[json.exception.out_of_range.403] key 'build_plate_bindings' not found"},
        {"result": json.dumps(glass, sort_keys=True, separators=(",", ":"))},
        {"error": "ValueError", "message": "Zorvik target is missing its default build plate"},
        {"error": "ValueError", "message": "Zorvik target is missing sidecar_value"},
        {"error": "ValueError", "message": "Zorvik target is missing sidecar_value"},
        {"result": json.dumps(glass, sort_keys=True, separators=(",", ":"))},
        {"error": "ValueError", "message": "Zorvik target is missing build_plate_uid"},
        {"error": "ValueError", "message": "Zorvik target is missing project_value"},
        {"error": "ValueError", "message": "Custom 3MF template has unsupported build plate 'Glass'"},
        {"result": json.dumps({"build_plate_uid": "prusa-sheet:satin", "plate_value": "satin",
                               "project_value": "satin", "sidecar_value": "satin"}, separators=(",", ":"))},
        {"error": "ValueError", "message": "[json.exception.type_error.302] type must be string, but is number"},
    ]
