import json

import pytest
import zorvik_metadata as zm

from conftest import model_xml, request, slice_info_xml
from template_members import (SETTINGS, import_template, model_settings_xml,
                              packaged_targets, plate_sidecar, prusa_project, saved_by)

NOT_A_PROJECT = "Import a project 3MF containing printer and material settings, not a geometry-only 3MF"


def test_imports_a_bambu_studio_project():
    model, slice_info = saved_by("BambuStudio")
    result = import_template(SETTINGS, model, slice_info, model_settings_xml([("bed_type", "High Temp Plate")]),
                             plate_sidecar("hot_plate"))
    assert result == {
        "settings": SETTINGS,
        "source_slicer": "BambuStudio",
        "source_version": "02.08.02.61",
        "selected_slicer": "BambuStudio",
        "matches_selected_target_identity": True,
        "printer_model": "Bambu Lab P1S",
        "nozzle_diameter": ["0.4"],
        "filament_count": 2,
        "project_bed_type": "Textured PEI Plate",
        "plate_value": "High Temp Plate",
        "sidecar_bed": "hot_plate",
    }


@pytest.mark.parametrize("slicer_id, version", [
    ("BambuStudio", "02.08.02.61"), ("OrcaSlicer", "2.4.2"), ("QIDIStudio", "02.07.02.60"),
    ("ElegooSlicer", "1.5.3.5"), ("AnycubicSlicerNext", "2.0.0.3"), ("SnapmakerOrca", "2.4.0"),
    # Not among the six import targets: the selected target, tried last, gives the version.
    ("FlashStudio", "1.7.18"),
])
def test_each_slicer_saves_a_template_for_itself(slicer_id, version):
    result = import_template(SETTINGS, *saved_by(slicer_id), selected=slicer_id)
    assert {k: result[k] for k in ("source_slicer", "source_version", "selected_slicer",
                                   "matches_selected_target_identity")} == {
        "source_slicer": slicer_id, "source_version": version, "selected_slicer": slicer_id,
        "matches_selected_target_identity": True}


def test_identity_differences_are_reported_not_refused():
    # A project saved by another release of the selected slicer, without slice information.
    model = model_xml(("Application", "BambuStudio-02.04.00.70"), ("BambuStudio:3mfVersion", "1"))
    result = import_template(SETTINGS, model)
    assert (result["source_version"], result["matches_selected_target_identity"]) == ("02.04.00.70", False)
    # Slice headers differing from the target's make the identity differ too.
    model, _ = saved_by("BambuStudio")
    headers = slice_info_xml(("X-BBL-Client-Type", "slicer"), ("X-BBL-Client-Version", "02.07.00.55"))
    assert import_template(SETTINGS, model, headers)["matches_selected_target_identity"] is False


@pytest.mark.parametrize("selected", ["OrcaSlicer", "QIDIStudio"])
def test_a_bambu_studio_template_serves_other_slicers_on_request(selected):
    result = import_template(SETTINGS, *saved_by("BambuStudio"), selected=selected, hint=True)
    assert (result["source_slicer"], result["selected_slicer"]) == ("BambuStudio", selected)
    assert result["matches_selected_target_identity"] is False


def test_another_slicer_is_accepted_on_request_only_when_it_carries_the_selected_identity():
    # Saved by ElegooSlicer with OrcaSlicer's root metadata and no slice headers.
    model = model_xml(("Application", "BambuStudio-2.4.2"), ("BambuStudio:3mfVersion", "1"),
                      ("OrcaSlicer", "2.4.2"), ("Title", "Elegoo Centauri test"))
    result = import_template(SETTINGS, model, selected="OrcaSlicer", hint=True)
    assert (result["source_slicer"], result["source_version"]) == ("ElegooSlicer", None)
    assert result["matches_selected_target_identity"] is True
    with pytest.raises(ValueError, match=r"^Template source slicer does not match the selected slicer$"):
        import_template(SETTINGS, model, selected="OrcaSlicer", hint=False)


@pytest.mark.parametrize("saved, selected, hint", [
    ("BambuStudio", "OrcaSlicer", False),
    ("OrcaSlicer", "BambuStudio", True),
    ("QIDIStudio", "ElegooSlicer", True),
])
def test_refuses_a_template_of_another_slicer(saved, selected, hint):
    with pytest.raises(ValueError, match=r"^Template source slicer does not match the selected slicer$"):
        import_template(SETTINGS, *saved_by(saved), selected=selected, hint=hint)


@pytest.mark.parametrize("model, slice_info", [
    (None, None),
    (model_xml(("Application", "PrusaSlicer-2.8.1")), None),
    (model_xml(("Title", "Cube")), slice_info_xml(("X-Other-Client", "1"))),
])
def test_refuses_a_project_no_supported_slicer_saved(model, slice_info):
    with pytest.raises(ValueError, match=r"^Save the template as a project in a supported slicer first$"):
        import_template(SETTINGS, model, slice_info)


def test_finds_the_slicer_in_slice_headers_alone():
    result = import_template(SETTINGS, None, saved_by("QIDIStudio")[1], selected="QIDIStudio")
    assert (result["source_slicer"], result["source_version"]) == ("QIDIStudio", "02.07.02.60")
    # Identity needs the model's application entry.
    assert result["matches_selected_target_identity"] is False


@pytest.mark.parametrize("plates, plate_value", [
    ([[("bed_type", "Cool Plate")]], "Cool Plate"),
    ([[("bed_type", "Cool Plate"), ("bed_type", "Engineering Plate")]], "Engineering Plate"),
    ([[("locked", "false")]], None),
    ([], None),
])
def test_reads_the_bed_type_of_the_single_plate(plates, plate_value):
    model, slice_info = saved_by("BambuStudio")
    result = import_template(SETTINGS, model, slice_info, model_settings_xml(*plates))
    assert result["plate_value"] == plate_value


@pytest.mark.parametrize("xml, plate_value", [
    # A prefixed plate counts; the bed type may sit on any element of the plate.
    ('<config><p:plate><metadata key="bed_type" value="Cool Plate"/></p:plate></config>', "Cool Plate"),
    ('<config><plate><item key="bed_type" value="Cool Plate"/></plate></config>', "Cool Plate"),
    ('<config><plate><metadata key="bed_type"/></plate></config>', ""),
    # Only direct children of the root are plates, only direct children of the plate count.
    ('<config><object><plate><metadata key="bed_type" value="A"/></plate></object></config>', None),
    ('<config><plate><group><metadata key="bed_type" value="A"/></group></plate></config>', None),
    ('<config><plate><metadata name="bed_type" value="A"/></plate></config>', None),
])
def test_plate_elements(xml, plate_value):
    model, slice_info = saved_by("BambuStudio")
    assert import_template(SETTINGS, model, slice_info, xml)["plate_value"] == plate_value


def test_refuses_a_multi_plate_template():
    model, slice_info = saved_by("BambuStudio")
    two_plates = model_settings_xml([("bed_type", "Cool Plate")], [])
    with pytest.raises(ValueError, match=r"^Save a single-plate project as the custom template$"):
        import_template(SETTINGS, model, slice_info, two_plates)
    # The plates are read before the settings are checked.
    with pytest.raises(ValueError, match=r"^Save a single-plate project as the custom template$"):
        import_template({"printer_model": ""}, model, slice_info, two_plates)


@pytest.mark.parametrize("sidecar, sidecar_bed", [
    (plate_sidecar("textured_plate"), "textured_plate"),
    (plate_sidecar(""), ""),
    (plate_sidecar(3), None),
    (json.dumps({"bbox_all": [0, 0, 1, 1]}), None),
    (json.dumps([{"bed_type": "cool_plate"}]), None),
    ("null", None),
])
def test_reads_the_bed_type_of_the_plate_sidecar(sidecar, sidecar_bed):
    model, slice_info = saved_by("BambuStudio")
    assert import_template(SETTINGS, model, slice_info, sidecar=sidecar)["sidecar_bed"] == sidecar_bed


@pytest.mark.parametrize("members", [
    {"model_settings": ""},
    {"model_settings": "<config><plate>"},
    {"sidecar": ""},
    {"sidecar": "{bed_type: 'cool_plate'}"},
])
def test_refuses_unreadable_plate_members(members):
    model, slice_info = saved_by("BambuStudio")
    with pytest.raises(ValueError, match=rf"^{NOT_A_PROJECT}$"):
        import_template(SETTINGS, model, slice_info, **members)


@pytest.mark.parametrize("change, message", [
    ({"printer_model": ""}, "3MF template is missing printer_model; save a complete slicer project"),
    ({"printer_settings_id": None}, "3MF template is missing printer_settings_id; save a complete slicer project"),
    ({"printable_area": []}, "3MF template is missing printable_area; save a complete slicer project"),
    ({"printable_height": 0}, "3MF template is missing printable_height; save a complete slicer project"),
    ({"printable_height": -0.0}, "3MF template is missing printable_height; save a complete slicer project"),
    ({"nozzle_diameter": {}}, "3MF template is missing nozzle_diameter; save a complete slicer project"),
    ({"filament_settings_id": False}, "3MF template is missing filament_settings_id; save a complete slicer project"),
    ({"filament_type": None, "filament_colour": None},
     "3MF template is missing filament_type; save a complete slicer project"),
    ({"filament_colour": ""}, "3MF template is missing filament_colour; save a complete slicer project"),
    ({"nozzle_diameter": "0.4"}, "Template nozzle_diameter must be a nonempty array"),
    ({"nozzle_diameter": [0.4]}, "Template nozzle_diameter must be a nonempty array"),
    ({"nozzle_diameter": ["0.4", None]}, "Template nozzle_diameter must be a nonempty array"),
    ({"filament_settings_id": "Bambu PLA Basic @BBL X1C"}, "Template must contain material slots"),
    ({"filament_settings_id": {"0": "Bambu PLA Basic @BBL X1C"}}, "Template must contain material slots"),
    ({"filament_type": ["PLA"]}, "Template filament_type must match its material slot count"),
    ({"filament_type": "PLA"}, "Template filament_type must match its material slot count"),
    ({"filament_colour": ["#FFFFFF", "#161616", "#FF0000"]},
     "Template filament_colour must match its material slot count"),
])
def test_refuses_incomplete_settings(change, message):
    model, slice_info = saved_by("BambuStudio")
    with pytest.raises(ValueError, match=rf"^{message}$"):
        import_template({**SETTINGS, **change}, model, slice_info)


def test_missing_required_keys_are_reported_in_order():
    model, slice_info = saved_by("BambuStudio")
    with pytest.raises(ValueError, match=r"^3MF template is missing printer_model; save a complete slicer project$"):
        import_template({"curr_bed_type": "Cool Plate"}, model, slice_info)
    settings = {k: v for k, v in SETTINGS.items() if k != "printable_height"}
    with pytest.raises(ValueError, match=r"^3MF template is missing printable_height; "):
        import_template(settings, model, slice_info)


@pytest.mark.parametrize("change, printer_model, project_bed_type", [
    ({"curr_bed_type": 3}, "Bambu Lab P1S", 3),
    ({"curr_bed_type": None}, "Bambu Lab P1S", None),
    ({"printer_model": ["Bambu Lab P1S"], "printable_height": True}, ["Bambu Lab P1S"], "Textured PEI Plate"),
])
def test_returns_settings_values_unchanged(change, printer_model, project_bed_type):
    model, slice_info = saved_by("BambuStudio")
    result = import_template({**SETTINGS, **change}, model, slice_info)
    assert (result["printer_model"], result["project_bed_type"]) == (printer_model, project_bed_type)
    settings = {k: v for k, v in SETTINGS.items() if k != "curr_bed_type"}
    assert import_template(settings, model, slice_info)["project_bed_type"] is None


@pytest.mark.parametrize("settings, message", [
    ("", NOT_A_PROJECT),
    ("{'printer_model': 'P1S'}", NOT_A_PROJECT),
    ("{} {}", NOT_A_PROJECT),
    ("[]", "3MF project settings must be an object"),
    ('"settings"', "3MF project settings must be an object"),
])
def test_refuses_settings_that_are_not_one_object(settings, message):
    with pytest.raises(ValueError, match=rf"^{message}$"):
        import_template(settings, *saved_by("BambuStudio"))


@pytest.mark.parametrize("model, slice_info", [
    ("", None),
    (model_xml(("Application", "BambuStudio-02.08.02.61")), "<config>"),
    ("<?xml version='1.0'?>", None),
])
def test_refuses_invalid_xml_members(model, slice_info):
    with pytest.raises(ValueError, match=r"^The 3MF project contains invalid XML$"):
        import_template(SETTINGS, model, slice_info)


def test_the_settings_are_checked_after_the_slicer():
    with pytest.raises(ValueError, match=r"^Save the template as a project in a supported slicer first$"):
        import_template({"printer_model": ""}, model_xml(("Title", "Cube")))


def test_reads_the_identity_of_the_targets_it_detects_against(crafted_data):
    targets = packaged_targets()
    bambu = targets["bambu-studio-02.08.02.61.json"]
    flash = targets["flash-studio-1.7.18.json"]
    del bambu["package_dialect"]["source_identity"]
    flash["package_dialect"]["root_metadata"].append({"name": "Title"})
    files = {f"translations/targets/{name}": document for name, document in targets.items()}
    settings = json.dumps(SETTINGS)
    records = crafted_data(files, [
        ("import_template_metadata", settings, *saved_by("BambuStudio"), None, None, request("BambuStudio"), False),
        # A target's identity is read only when its slicer is detected.
        ("import_template_metadata", settings, *saved_by("OrcaSlicer"), None, None, request("OrcaSlicer"), False),
        ("import_template_metadata", settings, *saved_by("FlashStudio"), None, None, request("FlashStudio"), False),
    ])
    assert records[0] == {"error": "ValueError", "message": "Zorvik target is missing source_identity"}
    assert records[1]["result"].startswith('{"filament_count":2,')
    assert records[2] == {"error": "ValueError", "message": "Zorvik target is missing value"}


def test_keeps_large_settings_as_they_are():
    settings = {**SETTINGS, "filament_start_gcode": ["; start\n" * 2000] * 2, "wipe_tower_x": ["165.5"]}
    result = import_template(settings, *saved_by("BambuStudio"))
    assert result["settings"] == settings


def test_binding_signature():
    model, slice_info = saved_by("BambuStudio")
    text = zm.import_template_metadata(project_settings_json=json.dumps(SETTINGS), source_model_xml=model,
                                       slice_info_xml=slice_info, model_settings_xml=None, plate_sidecar_json=None,
                                       request_json=request("BambuStudio", "02.08.02.61"), explicit_slicer_hint=False)
    assert json.loads(text)["source_version"] == "02.08.02.61"
    # Members are written in ascending key order, compactly.
    assert text.startswith('{"filament_count":2,"matches_selected_target_identity":true,"nozzle_diameter":["0.4"],')


PRUSA_MODEL = model_xml(("Application", "PrusaSlicer-3.0.0-alpha12"), ("slic3rpe:Version3mf", "1"))


def import_prusa(model=PRUSA_MODEL, slice_info=None, project=None, **members):
    return import_template(project or prusa_project(), model, slice_info, selected="PrusaSlicer", **members)


def test_imports_a_prusa_slicer_native_project():
    # Members the other slicers need are not read: any text passes.
    result = import_prusa(PRUSA_MODEL, "<config>", model_settings="", sidecar="")
    assert result == {
        "settings": prusa_project(),
        "source_slicer": "PrusaSlicer",
        "source_version": "3.0.0-alpha12",
        "selected_slicer": "PrusaSlicer",
        "matches_selected_target_identity": True,
        "printer_model": "MK4S",
        "nozzle_diameter": [0.4],
        "filament_count": 1,
        "plate_value": "satin",
        "sidecar_bed": None,
    }


@pytest.mark.parametrize("model", [
    None,
    model_xml(("Application", "PrusaSlicer-3.0.0-alpha11"), ("slic3rpe:Version3mf", "1")),
    # The version comes from the first application entry; identity needs every one to match.
    model_xml(("Application", "PrusaSlicer-3.0.0-alpha12"), ("Application", "PrusaSlicer-3.0.0-beta1")),
    model_xml(("Application", "BambuStudio-02.08.02.61")),
])
def test_refuses_a_prusa_template_of_another_identity(model):
    with pytest.raises(ValueError, match=r"^Prusa template requires exact 3\.0\.0-alpha12 project identity$"):
        import_prusa(model)


def test_prusa_templates_are_native_projects():
    with pytest.raises(ValueError, match=r"^3MF project settings must be an object$"):
        import_template("[]", PRUSA_MODEL, selected="PrusaSlicer")
    with pytest.raises(ValueError, match=r"^PrusaSlicer 3: native material presets are missing$"):
        project = prusa_project()
        project["config_containers"][0]["preset"]["materials"] = []
        import_prusa(project=project)
    with pytest.raises(ValueError, match=r"^The 3MF project contains invalid XML$"):
        import_prusa("<model>")
