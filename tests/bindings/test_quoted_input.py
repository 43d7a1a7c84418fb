"""A message that quotes outside input quotes at most a few hundred bytes of it, an ellipsis marking the cut."""
import json

import pytest

import zorvik_metadata as zm

HUGE = "x" * 1_000_000
EXCERPT = "x" * 200 + "..."

BAMBU = {"slicer_id": "BambuStudio", "application_version": "02.08.02.61"}
X1C = {**BAMBU, "machine_uid": "bambu:x1c", "nozzle_uid": "nozzle:0.4mm"}
BOUND = {**X1C, "build_plate_uid": "build_plate:textured_pei", "material_mode": "preserve_template"}
BUILT_IN = {**X1C, "project_source": "zorvik_native", "source_materials": [{"material_type": "PLA", "colour": "#F2F2F2"}]}
SOURCE = {"printer_model": "Bambu Lab X1 Carbon", "nozzle_diameter": ["0.4"], "filament_type": ["PLA"],
          "filament_settings_id": ["Bambu PLA Basic @BBL X1C"]}
PROCESS_API = " in Zorvik's process override API [sdk_not_supported] for BambuStudio 02.08.02.61; this does not " \
              "establish native incompatibility. Query list_native_fields or zorvik fields for native evidence"

QUOTING_CALLS = [
    pytest.param(lambda: zm.list_machines(HUGE), ValueError,
                 "unsupported metadata target version: " + EXCERPT + " ", id="slicer id"),
    pytest.param(lambda: zm.list_native_fields("BambuStudio", HUGE), ValueError,
                 "unsupported metadata target version: BambuStudio " + EXCERPT, id="application version"),
    pytest.param(lambda: zm.metadata_target(HUGE), RuntimeError,
                 "unsupported metadata target version: " + EXCERPT + " ", id="metadata target"),
    pytest.param(lambda: zm.serialize_layer_config_ranges('{"%s":1,"%s":2}' % (HUGE, HUGE), 0.1), RuntimeError,
                 "duplicate JSON field in layer range data: " + EXCERPT, id="repeated key"),
    pytest.param(lambda: zm.patch_wipe_tower("{}", "{}", json.dumps({HUGE: 1})), ValueError,
                 "unknown wipe tower dialect field: " + EXCERPT, id="wipe tower field"),
    pytest.param(lambda: zm.resolve_template_build_plate(json.dumps({"slicer_id": "BambuStudio"}), "x", HUGE, None,
                                                         None), ValueError,
                 "Custom 3MF template has unsupported build plate '" + EXCERPT + "'", id="build plate"),
    pytest.param(lambda: zm.compose_project_settings({**BUILT_IN, "machine_uid": HUGE}), ValueError,
                 "no unique built-in native source for BambuStudio 02.08.02.61 " + EXCERPT + " nozzle:0.4mm",
                 id="built-in machine"),
    pytest.param(lambda: zm.compose_project_settings({**BUILT_IN, "native_print_profile_name": HUGE}), ValueError,
                 "native process source has no exact native profile named '" + EXCERPT + "'", id="process profile"),
    pytest.param(lambda: zm.compose_project_settings({}, {**BOUND, "build_plate_uid": HUGE}), ValueError,
                 "canonical machine does not support the requested build plate '" + EXCERPT + "'",
                 id="canonical plate"),
    pytest.param(lambda: zm.compose_project_settings(SOURCE, {
        **BAMBU, "hardware_mode": "preserve_source", "source_materials": [{"material_type": HUGE, "colour": "#F2F2F2"}]}),
                 ValueError, "source project has no material settings for " + EXCERPT, id="material type"),
    pytest.param(lambda: zm.compose_project_settings({}, {**BOUND, HUGE: 1}), ValueError,
                 "request contains unsupported field '" + EXCERPT + "' in Zorvik's request API [sdk_not_supported]; "
                 "native compatibility has not been checked", id="request field"),
    pytest.param(lambda: zm.compose_project_settings({}, {**BOUND, "process_settings": {HUGE: "1"}}), ValueError,
                 "request.process_settings contains unsupported field '" + EXCERPT + "'" + PROCESS_API,
                 id="process field"),
    # The reader's own message quotes the end of the token it was reading, where it stopped.
    pytest.param(lambda: zm.serialize_layer_config_ranges('{"a":"%s\x01"}' % HUGE, 0.1), RuntimeError,
                 "invalid layer range data JSON: [json.exception.parse_error.101] parse error at line 1, "
                 "column 1000007: syntax error while parsing value - invalid string: control character U+0001 (SOH) "
                 "must be escaped to \\u0001; last read: '..." + "x" * 192 + "<U+0001>'", id="string token"),
    pytest.param(lambda: zm.serialize_layer_config_ranges('{\n"a":"%s' % HUGE, 0.1), RuntimeError,
                 "invalid layer range data JSON: [json.exception.parse_error.101] parse error at line 2, "
                 "column 1000006: syntax error while parsing value - invalid string: missing closing quote; "
                 "last read: '..." + "x" * 200 + "'", id="unclosed string"),
]


@pytest.mark.parametrize("call, error, message", QUOTING_CALLS)
def test_quotes_an_excerpt_of_huge_input(call, error, message):
    with pytest.raises(error) as caught:
        call()
    assert str(caught.value) == message


@pytest.mark.parametrize("slicer_id, quoted", [
    ("x" * 200, "x" * 200),
    ("x" * 201, "x" * 200 + "..."),
    # A cut never splits a character: the two-byte "é" at bytes 199-200 is left out whole.
    ("x" * 199 + "é" + "x", "x" * 199 + "..."),
    ("x" * 198 + "é" + "xx", "x" * 198 + "é" + "..."),
])
def test_cuts_at_two_hundred_bytes_between_characters(slicer_id, quoted):
    with pytest.raises(ValueError) as caught:
        zm.list_machines(slicer_id)
    assert str(caught.value) == "unsupported metadata target version: " + quoted + " "
