"""Checks of the project, the request and their members, on the shipped BambuStudio target."""
import json
import re

import pytest
import zorvik_metadata as zm

from compose_inputs import BAMBU, QIDI, compose, content, part, parts_by_role, plain_request, project

PROJECT = json.dumps(project())


def refusal(project_settings, request):
    """The message of the ValueError both call forms raise."""
    with pytest.raises(ValueError) as text_form:
        zm.compose_model_metadata(json.dumps(project_settings), json.dumps(request))
    if isinstance(project_settings, dict) and isinstance(request, dict):
        with pytest.raises(ValueError) as dict_form:
            zm.compose_model_metadata(project_settings, request)
        assert str(dict_form.value) == str(text_form.value)
    return str(text_form.value)


@pytest.mark.parametrize("request_text, message", [
    ("", "[json.exception.parse_error.101] parse error at line 1, column 1: attempting to parse an empty input; "
         "check that your input string or stream contains the expected JSON"),
    ("[]", "[json.exception.type_error.304] cannot use at() with array"),
    ("{}", "[json.exception.out_of_range.403] key 'application_version' not found"),
    ('{"application_version": "1"}', "[json.exception.out_of_range.403] key 'slicer_id' not found"),
    ('{"application_version": 2, "slicer_id": "BambuStudio"}', "[json.exception.type_error.302] type must be string, but is number"),
    ('{"application_version": "9.9", "slicer_id": "BambuStudio"}', "unsupported metadata target version: BambuStudio 9.9"),
    ('{"application_version": "", "slicer_id": "BambuStudio"}', "metadata request.application_version must be non-empty text"),
    ('{"application_version": "02.08.02.61", "slicer_id": "BambuStudio", "slicer_id": "BambuStudio"}',
     "duplicate JSON field in metadata request: slicer_id"),
])
def test_request_text_selects_the_target(request_text, message):
    with pytest.raises(ValueError) as caught:
        zm.compose_model_metadata(PROJECT, request_text)
    assert str(caught.value) == message


WIDE_PROJECT = json.dumps({**{f"key_{k}": str(k) for k in range(600)}, "inner": {"key_7": 0}})
# The number -0 sends a text to the JSON library's own reader, which looks for repeats its own way.
WIDE_NEGATIVE_ZERO = WIDE_PROJECT[:-1] + ', "zero": -0'


@pytest.mark.parametrize("project_text, message", [
    ("{", "invalid project settings JSON: [json.exception.parse_error.101] parse error at line 1, column 2: "
          "syntax error while parsing object key - unexpected end of input; expected string literal"),
    ('{"a": 1, "a": 2}', "duplicate JSON field in project settings: a"),
    # A saved project holds hundreds of keys: a repeat far apart, and one spelled with an escape.
    (WIDE_PROJECT[:-1] + ', "key_7": 1}', "duplicate JSON field in project settings: key_7"),
    (WIDE_PROJECT[:-1] + ', "key_59\\u0039": 1}', "duplicate JSON field in project settings: key_599"),
    (WIDE_NEGATIVE_ZERO + ', "key_7": 1}', "duplicate JSON field in project settings: key_7"),
    (WIDE_NEGATIVE_ZERO + ', "zero": 1}', "duplicate JSON field in project settings: zero"),
    ("[1]", "project settings must be a JSON object"),
    ("{}", "project settings is missing required field 'filament_settings_id'"),
    ('{"filament_settings_id": []}', "project settings.filament_settings_id must be a non-empty array"),
])
def test_project_text_is_read_strictly(project_text, message):
    with pytest.raises(ValueError) as caught:
        zm.compose_model_metadata(project_text, json.dumps(plain_request()))
    assert str(caught.value) == message


@pytest.mark.parametrize("members, message", [
    ({"output_options": []}, "metadata request.output_options must be an object"),
    ({"output_options": {"emit_ziprel_merged_slots_json": "true"}},
     "request.output_options.emit_ziprel_merged_slots_json must be boolean"),
    ({"output_options": {"emit_ziprel_merged_slots_json": True}},
     "request.output_options.emit_ziprel_merged_slots_json requires merged objects"),
    ({"resource_roles": "thumbnail"}, "request.resource_roles must be a non-empty array"),
    ({"resource_roles": ["thumbnail", ""]}, "request.resource_roles must contain non-empty text"),
    ({"resource_roles": ["thumbnail", "gcode"]}, "request.resource_roles contains an unknown target resource role"),
    ({"plate": None}, "request.plate must be an object"),
    ({"plate": {"plater_name": "", "locked": False, "bed_type": "Cool Plate"}},
     "project and model metadata bed_type values conflict"),
    ({"plate": {"plater_name": "", "locked": False}}, "request.plate is missing required field 'plater_id'"),
    ({"plate": {"plater_id": "1", "plater_name": "", "locked": "True"}},
     "request.plate.locked must be boolean or the text true/false"),
    ({"plate": {"plater_id": "1", "plater_name": "a\u0001", "locked": 1}},
     "request.plate.locked must be boolean or the text true/false"),
    ({"plate": {"plater_id": "1", "plater_name": "a\u0001", "locked": "true"}},
     "request.plate.plater_name contains an invalid XML 1.0 character at byte 1"),
    ({"parts": [part(name="bad\u001fname")]}, "request.parts[0].name contains an invalid XML 1.0 character at byte 3"),
    ({"instance_id": -1}, "request.instance_id must be a non-negative integer ID"),
    ({"component_inputs": None}, "metadata request.component_inputs must be an object"),
    ({"component_inputs": {"wipe_tower_placement": [1]}},
     "request.component_inputs.wipe_tower_placement must be an object"),
    ({"component_inputs": {"plate_summary": "x"}}, "request.component_inputs.plate_summary must be an object"),
    ({"component_inputs": {"plate_summary": {"bbox_all": [0, 0, 1, 1], "filament_colors": ["#FFF"], "layer_height": 0.2,
                                             "nozzle_diameter": 0.4, "name": "n"}}},
     "plate summary is missing required field 'bed_type'"),
    ({"component_inputs": {"plate_summary": {"bbox_all": [0, 0, 1], "filament_colors": ["#FFF"], "layer_height": 0.2,
                                             "nozzle_diameter": 0.4, "name": "n", "bed_type": "b"}}},
     "[json.exception.out_of_range.401] array index 3 is out of range"),
    ({"component_inputs": {"plate_summary": {"bbox_all": [0], "filament_colors": ["#FFF"], "name": "n"}}},
     "[json.exception.out_of_range.401] array index 2 is out of range"),
    ({"component_inputs": {"plate_summary": {"bbox_all": [-1e308, 0, 1e308, 1], "filament_colors": ["#FFF"],
                                             "layer_height": 0.2, "nozzle_diameter": 0.4, "name": "n", "bed_type": "b"}}},
     "plate summary bbox area must be finite"),
    ({"component_inputs": {"plate_summary": {"bbox_all": [0, 0, 1, 1], "filament_colors": []}}},
     "plate summary.filament_colors must be a non-empty array"),
    ({"component_inputs": {"layer_config_ranges": {"model_index": 1, "ranges": [{"min_z": 1, "max_z": 1}]}}},
     "request.component_inputs.layer_config_ranges.ranges[0] must have finite min_z < max_z"),
    ({"source_file": "/models/cube.stl"}, "request.source_file must be a non-empty relative resource path"),
    ({"parts": [part(material_index=2)]}, "request.parts material_index is outside the project slot range"),
])
def test_request_member_refusals(members, message):
    assert refusal(project(), plain_request(**members)) == message


@pytest.mark.parametrize("project_members, plate_bed, value, source_label", [
    ({}, None, "Textured PEI Plate", "project.curr_bed_type"),
    ({}, "Textured PEI Plate", "Textured PEI Plate", "project.curr_bed_type"),
    ({"curr_bed_type": ""}, "Cool Plate", "Cool Plate", "request.plate.bed_type"),
    ({"curr_bed_type": None}, "Cool Plate", None, "project settings.curr_bed_type must be text"),
    ({"curr_bed_type": ""}, None, None, "project settings or request.plate must provide bed_type"),
    ({"curr_bed_type": "Cool\u0002Plate"}, None, None, "project.curr_bed_type contains an invalid XML 1.0 character at byte 4"),
    ({"curr_bed_type": ""}, "Cool\u0002Plate", None, "request.plate.bed_type contains an invalid XML 1.0 character at byte 4"),
])
def test_bed_type_choice(project_members, plate_bed, value, source_label):
    plate = {"plater_id": "1", "plater_name": "", "locked": False}
    if plate_bed is not None:
        plate["bed_type"] = plate_bed
    settings = project(**project_members)
    if value is None:
        assert refusal(settings, plain_request(plate=plate)) == source_label
        return
    description = compose(settings, plain_request(plate=plate))
    assert description["project_bed_type"] == description["model_settings_bed_type"] == value
    assert f'<metadata key="bed_type" value="{value}"/>' in content(description, "model_settings")


def test_resource_roles_filter_the_resources():
    def roles(request):
        description = compose(project(), request)
        return [p["role"] for p in description["parts"] if "resource_role" in p], description["relationships"]

    everything, relationships = roles(plain_request())
    assert everything == ["thumbnail", "thumbnail_no_light", "top_thumbnail", "pick_thumbnail", "small_thumbnail"]
    assert len(relationships) == 2
    assert roles(plain_request(resource_roles=[])) == ([], [])
    twice, relationships = roles(plain_request(resource_roles=["small_thumbnail", "thumbnail", "thumbnail"]))
    assert twice == ["thumbnail", "small_thumbnail"]
    assert [r["id"] for r in relationships] == ["rel-2", "rel-5"]
    description = compose(project(), plain_request(resource_roles=["top_thumbnail"]))
    model_settings = content(description, "model_settings")
    assert '<metadata key="top_file" value="Metadata/top_1.png"/>' in model_settings
    assert "thumbnail_file" not in model_settings


def test_object_extruder_and_parts():
    one = content(compose(project(), plain_request(parts=[part(material_index=1)])), "model_settings")
    assert re.search(r'<object id="2">\n        <metadata key="extruder" value="2"/>', one)
    two = content(compose(project(), plain_request(parts=[part(3, 1), part(4, 1)])), "model_settings")
    assert re.search(r'<object id="2">\n        <metadata key="extruder" value="1"/>', two)
    assert two.count('<metadata key="extruder" value="2"/>') == 2


@pytest.mark.parametrize("source_file, name", [
    ("models/cube.stl", "models/cube"), ("a/b.c.3mf", "a/b.c"), ("dir.v2/model", "dir"), ("cube", "cube"),
    (".hidden", ""),
])
def test_qidi_names_the_object_after_its_source_file(source_file, name):
    settings = content(compose(project(), plain_request(QIDI, source_file=source_file)), "model_settings")
    assert f'<object id="2">\n        <metadata key="name" value="{name}"/>\n' in settings
    bambu = content(compose(project(), plain_request(BAMBU, source_file=source_file)), "model_settings")
    assert '<metadata key="name" value="' + name + '"/>\n        <metadata key="extruder"' not in bambu


def test_attribute_line_breaks_are_kept_as_references():
    request = plain_request(parts=[part(name="two\nlines\tand\rmore")], plate={"plater_id": "1", "plater_name": 'say "hi"', "locked": "false"})
    settings = content(compose(project(), request), "model_settings")
    assert '<metadata key="name" value="two&#xA;lines&#x9;and&#xD;more"/>' in settings
    assert '<metadata key="plater_name" value="say &quot;hi&quot;"/>' in settings


def test_optional_inputs_absent_or_null_write_no_part():
    inputs = {"layer_config_ranges": None}
    roles = parts_by_role(compose(project(), plain_request(component_inputs=inputs)))
    assert "layer_config_ranges" not in roles and "plate_summary" not in roles and "wipe_tower_placement" not in roles
    empty = {"layer_config_ranges": {"model_index": 1, "ranges": []}}
    assert "layer_config_ranges" not in parts_by_role(compose(project(), plain_request(component_inputs=empty)))


def test_merge_flag_false_is_allowed_without_objects():
    description = compose(project(), plain_request(output_options={"emit_ziprel_merged_slots_json": False}))
    assert "build_items" not in description


@pytest.mark.parametrize("bbox, area", [([10, 20, 30, 60], 800.0), ([30, 20, 10, 60], 0.0), ([0, 0, 2.5, 4, 99], 10.0)])
def test_plate_summary_area(bbox, area):
    inputs = {"plate_summary": {"bbox_all": bbox, "filament_colors": ["#FFF"], "layer_height": "0.2",
                                "nozzle_diameter": "0.4", "name": "n", "bed_type": "b"}}
    summary = json.loads(content(compose(project(), plain_request(component_inputs=inputs)), "plate_summary"))
    assert summary["bbox_objects"] == [{"area": area, "bbox": bbox, "id": 1, "layer_height": "0.2", "name": "n"}]
    assert summary["nozzle_diameter"] == "0.4"


def test_plate_summary_objects():
    inputs = {"plate_summary": {
        "bbox_all": [0, 0, 50, 50], "filament_colors": ["#FFF", "#000"], "layer_height": 0.2, "nozzle_diameter": 0.4,
        "bed_type": "b", "objects": [{"name": "a", "model_index": 1, "bbox": [0, 0, 10, 10]},
                                     {"name": "b", "model_index": 2, "bbox": [20, 20, 25, 30]}],
    }}
    summary = json.loads(content(compose(project(), plain_request(component_inputs=inputs)), "plate_summary"))
    assert summary["bbox_objects"] == [
        {"area": 100.0, "bbox": [0, 0, 10, 10], "id": 1, "layer_height": 0.2, "name": "a"},
        {"area": 50.0, "bbox": [20, 20, 25, 30], "id": 2, "layer_height": 0.2, "name": "b"},
    ]
    inputs["plate_summary"]["objects"] = [{"name": "a", "model_index": 1.0, "bbox": [0, 0, 1, 1]}]
    assert refusal(project(), plain_request(component_inputs=inputs)) == (
        "plate summary object.model_index must be a non-negative integer ID")


def test_prusa_slicer_3_requests_go_to_the_native_composer():
    request = {"slicer_id": "PrusaSlicer", "application_version": "3.0.0-alpha12"}
    assert refusal({"anything": 1}, request) == (
        "PrusaSlicer 3: requires one native FFF config container; multi-configuration projects are not yet supported")


TWO_PARTS = json.dumps(plain_request(parts=[part(part_id=10), part(part_id=11, material_index=0)]))
MANY_MEMBERS = ", ".join(f'"x{number}": {number}' for number in range(40)) + ', "x0": 0'


@pytest.mark.parametrize("replacements, message", [
    # The last repeat in the text names the refusal, whether among the parts or around them.
    ([('"part_id": 11,', '"part_id": 11, "part_id": 11,'), ('"assembly_id": 2', '"assembly_id": 2, "assembly_id": 2')],
     "duplicate JSON field in metadata request: part_id"),
    ([('"part_id": 11,', '"part_id": 11, "part_id": 11,'), ('"locked": false', '"locked": false, "locked": false')],
     "duplicate JSON field in metadata request: locked"),
    ([('"parts": [', '"parts": [], "parts": [')], "duplicate JSON field in metadata request: parts"),
    ([('"name": "cube.stl"', '"name": {"k": [{"k": 1}], "k": 2}')], "duplicate JSON field in metadata request: k"),
    ([('"plate": {', MANY_MEMBERS + ', "plate": {'), ('"part_id": 10,', '"part_id": 10, "part_id": 10,')],
     "duplicate JSON field in metadata request: x0"),
    ([('"slicer_id"', MANY_MEMBERS + ', "slicer_id"'), ('"part_id": 10,', '"part_id": 10, "part_id": 10,')],
     "duplicate JSON field in metadata request: part_id"),
    ([('"matrix": "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1", "source_offset_x": "0", "source_offset_y": "0", '
       '"source_offset_z": "10"}]', '"matrix": "1 0", "source_offset_x": "0", "source_offset_y": "0", "source_offset_z": "10"}]')],
     "request.parts[1].matrix must contain exactly 16 finite numeric values"),
    ([('"part_id": 11,', '"part_id": 10,')], "request.parts contains a duplicate part_id"),
    ([('"parts": [', '"parts": [], "parts": 5, "parts": [')], "duplicate JSON field in metadata request: parts"),
])
def test_request_text_refusals(replacements, message):
    text = TWO_PARTS
    for old, new in replacements:
        assert old in text
        text = text.replace(old, new, 1)
    with pytest.raises(ValueError, match="^" + re.escape(message) + "$"):
        zm.compose_model_metadata(PROJECT, text)
