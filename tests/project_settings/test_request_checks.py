"""Requests the explicit road refuses, with the exact message, and which check wins when a
request holds two faults."""
import json
import re

import pytest

import zorvik_metadata as zm

UNSUPPORTED = "request contains unsupported field '{}' in Zorvik's request API [sdk_not_supported]; " \
              "native compatibility has not been checked"
# A merge source project is cut to its slots first, with the library's strict member access.
MERGE_WITHOUT_SLOTS = "[json.exception.out_of_range.403] key 'filament_settings_id' not found"
MERGE = {"merge_sources": [{"source_id": "a", "project_settings": {}, "slots": []}]}
# A slot id no 64-bit count holds reads as beyond every palette.
HUGE_SLOT = {
    "merge_sources": [{"source_id": "a", "project_settings": {}, "slots": [{"source_slot_id": 1e300}]}],
    "source_materials": [{"name": "PLA", "colour": "#FFFFFF"}],
}
UNCOVERED_PALETTE = {
    "merge_sources": [{"source_id": "a", "project_settings": {}, "slots": [{"source_slot_id": 1}]}],
    "source_materials": [{"name": "PLA", "colour": "#FFFFFF"}, {"name": "PETG", "colour": "#000000"}],
}
OUTSIDE_PALETTE = {
    "merge_sources": [{"source_id": "a", "project_settings": {}, "slots": [{"source_slot_id": 0}, {"source_slot_id": 2}]}],
    "source_materials": [{"name": "PLA", "colour": "#FFFFFF"}, {"name": "PETG", "colour": "#000000"}],
}


def remove(*keys):
    return lambda project: {key: value for key, value in project.items() if key not in keys}


def change(**members):
    return lambda project: {**project, **members}


def failure(project, request):
    with pytest.raises(ValueError) as caught:
        zm.compose_project_settings(project, request)
    return type(caught.value).__name__, str(caught.value)


# (request members added (None: removed), project change, message)
REFUSED = [
    pytest.param({"zz_field": 1, "aa_field": 2}, None, UNSUPPORTED.format("aa_field"), id="unsupported-field"),
    # The native preset names are the built-in roads' own fields; a project given whole has its presets.
    pytest.param({"native_print_profile_name": "0.20mm Standard @BBL X1C"}, None,
                 UNSUPPORTED.format("native_print_profile_name"), id="native-process-name"),
    pytest.param({"native_filament_profile_names": ["Bambu PLA Basic @BBL X1C"]}, None,
                 UNSUPPORTED.format("native_filament_profile_names"), id="native-material-names"),
    pytest.param({"hardware_mode": "manual"}, None, "unsupported request.hardware_mode", id="hardware-mode"),
    pytest.param({"machine_uid": None}, None, "request is missing required field 'machine_uid'", id="no-machine"),
    pytest.param({"material_mode": None}, None, "request is missing required field 'material_mode'",
                 id="no-material-mode"),
    pytest.param({"material_mode": "native"}, None,
                 "request.material_mode must be preserve_template or target_native_preset", id="material-mode"),
    pytest.param({**MERGE, "material_mode": "target_native_preset"}, None,
                 "merged source projects must preserve already-composed materials", id="merge-native"),
    pytest.param({**MERGE, "filament_source_slots": [0]}, None,
                 "merge_sources already contains the explicit source-to-output slot mapping", id="merge-mapping"),
    # Every road reads the merge's own mapping, so a layout or mapping beside it is refused, not ignored.
    *[pytest.param({**MERGE, "hardware_mode": mode, member: value}, None,
                   "merge_sources already contains the explicit source-to-output slot mapping",
                   id=f"merge-{member}-{mode}")
      for mode in ("preserve_source", "auto")
      for member, value in (("filament_slot_mode", "compact"), ("default_filament_source_slot", 0),
                            ("filament_source_slots", [0]))],
    pytest.param({"material_uid": "material:pla", "material_uids": ["material:pla"]}, None,
                 "request.material_uid and request.material_uids are mutually exclusive", id="both-materials"),
    pytest.param({"material_uid": "material:pla"}, None,
                 "preserve_template does not accept material_uid or material_uids native selections",
                 id="template-material"),
    pytest.param({"machine_uid": "bambu:h2d"}, None, "target data has no machines binding for machine_uid='bambu:h2d'",
                 id="canonical-machine"),
    pytest.param({"nozzle_uid": "nozzle:0.8mm"}, None,
                 "canonical machine does not support the requested nozzle 'nozzle:0.8mm'", id="canonical-nozzle"),
    pytest.param({"machine_uid": "bambu:a1", "build_plate_uid": "build_plate:engineering_plate"}, None,
                 "canonical machine does not support the requested build plate 'build_plate:engineering_plate'",
                 id="canonical-plate"),
    pytest.param({"build_plate_uid": "build_plate:textured_cool_plate"}, None,
                 "target data has no build_plate_bindings binding for build_plate_uid='build_plate:textured_cool_plate'",
                 id="target-plate"),
    pytest.param({"machine_uid": "bambu:p1s"}, None,
                 "source project machine model does not match the exact target machine", id="machine-model"),
    pytest.param({"nozzle_uid": "nozzle:0.6mm"}, None,
                 "source project machine/nozzle does not match the exact target nozzle", id="nozzle"),
    pytest.param({}, remove("nozzle_diameter"),
                 "source project machine/nozzle does not match the exact target nozzle", id="no-nozzle-diameter"),
    pytest.param({}, remove("filament_type"), "project is missing required field 'filament_type'", id="no-types"),
    pytest.param({}, change(filament_type=["PLA"]), "project.filament_type slots must match filament_settings_id",
                 id="short-types"),
    pytest.param({}, change(filament_settings_id=[], filament_type=[]),
                 "project filament_settings_id must contain at least one slot", id="no-slots"),
    pytest.param({}, change(filament_ids=["GFA00", "", "GFA00", "GFA00"]),
                 "project.filament_ids must contain text values", id="empty-filament-id"),
    pytest.param({}, change(curr_bed_type="Cool Plate"),
                 "preserve_template build plate conflicts with the selected target plate", id="template-plate"),
    pytest.param({}, change(curr_bed_type=3), "project.curr_bed_type must be text in preserve_template mode",
                 id="bed-type-number"),
    pytest.param({"filament_colour": ["#000000"] * 5}, None,
                 "request.filament_colour has more slots than filament_settings_id", id="too-many-colours"),
    pytest.param({"project_preset_name": ""}, None, "request.project_preset_name must be non-empty text",
                 id="empty-preset-name"),
    pytest.param(MERGE, None, MERGE_WITHOUT_SLOTS, id="merge-source-without-slots"),
    pytest.param(OUTSIDE_PALETTE, None, "merged source slot is outside the selected palette", id="outside-palette"),
    pytest.param(HUGE_SLOT, None, "merged source slot is outside the selected palette", id="huge-slot-id"),
    pytest.param(UNCOVERED_PALETTE, change(printer_model="Other"),
                 "missing palette completion hardware differs from source", id="completion-hardware"),
    pytest.param(UNCOVERED_PALETTE, None, MERGE_WITHOUT_SLOTS, id="completed-merge-source-without-slots"),
    pytest.param({"hardware_mode": "preserve_source", "material_mode": "target_native_preset"}, None,
                 "preserve_source hardware requires source materials rather than native material bindings",
                 id="preserve-source-native"),
    pytest.param({"hardware_mode": "preserve_source", "material_uids": ["material:pla"]}, None,
                 "preserve_source hardware requires source materials rather than native material bindings",
                 id="preserve-source-materials"),
    pytest.param({"project_source": None}, None,
                 "project_source requires project_json=None or the one-argument built-in overload",
                 id="project-source"),
]

# Two faults: the first message is the earlier check's.
TWO_FAULTS = [
    pytest.param({"zz_field": 1, "hardware_mode": "manual"}, None, UNSUPPORTED.format("zz_field"),
                 id="field-before-mode"),
    pytest.param({"process_settings": [], "hardware_mode": "manual"}, None,
                 "request.process_settings must be an object", id="overrides-before-mode"),
    pytest.param({"hardware_mode": "manual", "machine_uid": None}, None, "unsupported request.hardware_mode",
                 id="mode-before-machine"),
    pytest.param({"material_mode": "native", "machine_uid": "bambu:h2d"}, None,
                 "request.material_mode must be preserve_template or target_native_preset",
                 id="material-mode-before-canonical"),
    pytest.param({**MERGE, "material_mode": "target_native_preset", "machine_uid": "bambu:h2d"}, None,
                 "merged source projects must preserve already-composed materials", id="merge-before-canonical"),
    pytest.param({"nozzle_uid": "nozzle:0.8mm"}, change(printer_model="Other"),
                 "canonical machine does not support the requested nozzle 'nozzle:0.8mm'",
                 id="canonical-before-machine"),
    pytest.param({}, lambda project: change(printer_model="Other")(remove("filament_type")(project)),
                 "source project machine model does not match the exact target machine", id="machine-before-slots"),
    pytest.param({"filament_colour": ["#000000"] * 5}, change(curr_bed_type="Cool Plate"),
                 "preserve_template build plate conflicts with the selected target plate",
                 id="plate-before-colours"),
    pytest.param({"project_preset_name": "", "filament_colour": ["#000000"] * 5}, None,
                 "request.filament_colour has more slots than filament_settings_id", id="colours-before-preset"),
    pytest.param({**MERGE, "zz_field": 1}, None, UNSUPPORTED.format("zz_field"), id="field-before-merge"),
    pytest.param({**OUTSIDE_PALETTE, "zz_field": 1}, None, "merged source slot is outside the selected palette",
                 id="palette-before-field"),
]


def build(bambu, members, project_change):
    request, project = bambu
    request = {**request, "material_mode": "preserve_template"}
    for key, value in members.items():
        if value is None and key != "project_source":
            request.pop(key, None)
        else:
            request[key] = value
    return (project_change(project) if project_change else project), request


@pytest.mark.parametrize("members, project_change, message", REFUSED + TWO_FAULTS)
def test_refuses_request(bambu, members, project_change, message):
    assert failure(*build(bambu, members, project_change)) == ("ValueError", message)


def test_accepts_top_level_process_field_and_repeated_request_key(bambu):
    request, project = bambu
    text = json.dumps({**request, "material_mode": "preserve_template", "layer_height": "0.28"})
    text = text[:-1] + ', "layer_height": "0.12"}'
    result = json.loads(zm.compose_project_settings(json.dumps(project), text))
    assert json.loads(result["project_settings_json"])["layer_height"] == "0.12"


@pytest.mark.parametrize("project_text, message", [
    ('{"a": 1, "a": 2}', "duplicate JSON field in base project settings: a"),
    ("[]", "base project settings must be a JSON object"),
    ("{", "invalid base project settings JSON: [json.exception.parse_error.101] parse error at line 1, column 2: "
          "syntax error while parsing object key - unexpected end of input; expected string literal"),
])
def test_refuses_project_text(bambu, project_text, message):
    request, _ = bambu
    with pytest.raises(ValueError, match="^" + re.escape(message) + "$"):
        zm.compose_project_settings(project_text, json.dumps({**request, "material_mode": "preserve_template"}))


def test_prusaslicer_projects_take_their_own_road():
    request = {"slicer_id": "PrusaSlicer", "application_version": "3.0.0-alpha12"}
    message = "PrusaSlicer 3: requires one native FFF config container; multi-configuration projects are not yet supported"
    with pytest.raises(ValueError, match="^" + re.escape(message) + "$"):
        zm.compose_project_settings({}, request)
