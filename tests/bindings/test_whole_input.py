"""Outside JSON and XML texts are read whole: a NUL byte ends nothing, and XML refuses a reference to
character zero, as XML 1.0 does."""
import json

import pytest

import zorvik_metadata as zm

REQUEST = json.dumps({"slicer_id": "BambuStudio"})
CUT = "{}\0junk"
NUL_AT_3 = ("[json.exception.parse_error.101] parse error at line 1, column 3: "
            "syntax error while parsing value - invalid literal; last read: '<U+0000>'")
CONFIG = '<?xml version="1.0" encoding="UTF-8"?>\n<config>\n</config>\n'


def model_settings(part_name):
    return ('<config><object id="1"><part id="1"><metadata key="name" value="' + part_name + '"/>'
            '<metadata key="extruder" value="1"/></part></object></config>')


@pytest.mark.parametrize("call, error, message", [
    (lambda: zm.serialize_layer_config_ranges(CUT, 0.1), RuntimeError, "invalid layer range data JSON: " + NUL_AT_3),
    (lambda: zm.patch_wipe_tower("{}", CUT, "{}"), ValueError, "invalid JSON: " + NUL_AT_3),
    (lambda: zm.compose_model_metadata("{}", CUT), ValueError, NUL_AT_3),
    (lambda: zm.read_project_layout(CUT, REQUEST), RuntimeError, "project settings is invalid JSON: " + NUL_AT_3),
    (lambda: zm.extract_source_material_slots(CUT, CONFIG, REQUEST), ValueError,
     "Metadata/project_settings.config is invalid JSON: " + NUL_AT_3),
    (lambda: zm.validate_template_hardware("{}", CUT, "BambuStudio", "BambuStudio"), RuntimeError,
     "Expected project is invalid JSON"),
    (lambda: zm.assemble_machine_registry_template("{}", CUT), RuntimeError, NUL_AT_3),
    (lambda: zm.assemble_project_template(CUT, None, "{}"), ValueError, NUL_AT_3),
    (lambda: zm.source_material_settings_parts(REQUEST + "\0"), ValueError,
     NUL_AT_3.replace("column 3", "column 29")),
    # A NUL where the value is not complete yet, and on a later line.
    (lambda: zm.serialize_layer_config_ranges('{"a":1\0}', 0.1), RuntimeError,
     "invalid layer range data JSON: " + NUL_AT_3.replace("column 3", "column 7")),
    (lambda: zm.serialize_layer_config_ranges('{\n "a": 1\n}\n\0', 0.1), RuntimeError,
     "invalid layer range data JSON: " + NUL_AT_3.replace("line 1, column 3", "line 4, column 1")),
    # Inside a string the library's own refusal stands.
    (lambda: zm.serialize_layer_config_ranges('{"a\0":1}', 0.1), RuntimeError,
     "invalid layer range data JSON: [json.exception.parse_error.101] parse error at line 1, column 4: syntax error "
     "while parsing object key - invalid string: control character U+0000 (NUL) must be escaped to \\u0000; "
     "last read: '\"a<U+0000>'; expected string literal"),
])
def test_refuses_json_text_after_a_nul(call, error, message):
    with pytest.raises(error) as caught:
        call()
    assert str(caught.value) == message


def test_an_unreadable_placement_member_loses_only_its_warning():
    placement = json.dumps({"requires_manual_adjustment": True, "warning_code": "tower_outside_bed"})
    assert zm.read_placement_warnings(placement) == '["tower_outside_bed"]'
    assert zm.read_placement_warnings(placement + "\0junk") == "[]"


MODEL = '<model><metadata name="Application">BambuStudio-02.08.02.61</metadata></model>'


@pytest.mark.parametrize("call, error, message", [
    (lambda: zm.detect_template_source(MODEL + "\0<junk", None), ValueError, "The 3MF project contains invalid XML"),
    (lambda: zm.detect_template_source(MODEL.replace("02.08.02.61", "02.08&#0;.02.61"), None), ValueError,
     "The 3MF project contains invalid XML"),
    (lambda: zm.detect_template_source(MODEL.replace("02.08.02.61", "02.08&#x000;.02.61"), None), ValueError,
     "The 3MF project contains invalid XML"),
    (lambda: zm.extract_source_material_slots("{}", model_settings("a&#0;b"), REQUEST), ValueError,
     "Metadata/model_settings.config is malformed"),
    (lambda: zm.extract_source_material_slots("{}", model_settings("a") + "\0<junk/>", REQUEST), ValueError,
     "Metadata/model_settings.config is malformed"),
])
def test_refuses_xml_text_after_a_nul_and_a_reference_to_character_zero(call, error, message):
    with pytest.raises(error) as caught:
        call()
    assert str(caught.value) == message


@pytest.mark.parametrize("model, version", [
    (MODEL, "02.08.02.61"),
    # "&#0;" in a comment or a CDATA section is text, not a reference; "&#10;" is a line feed.
    (MODEL.replace("<model>", "<model><!-- &#0; -->"), "02.08.02.61"),
    (MODEL.replace("BambuStudio-02.08.02.61", "<![CDATA[BambuStudio-02.08&#0;]]>"), "02.08&#0;"),
    (MODEL.replace("02.08.02.61", "02.08&#10;"), "02.08\n"),
])
def test_reads_xml_that_holds_no_zero_character(model, version):
    assert json.loads(zm.detect_template_source(model, None))["source_version"] == version
