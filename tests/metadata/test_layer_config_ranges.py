import json
import math

import pytest
import zorvik_metadata as zm

DATA = "request.component_inputs.layer_config_ranges"
R0 = DATA + ".ranges[0]"
DECLARATION = '<?xml version="1.0" encoding="UTF-8"?>\n'


def serialize(data, fine=0.2):
    return zm.serialize_layer_config_ranges(data if isinstance(data, str) else json.dumps(data), fine)


def one_range(**range_members):
    return {"model_index": 1, "ranges": [{"min_z": 0, "max_z": 1, **range_members}]}


def refusal(data, fine=0.2):
    with pytest.raises(RuntimeError) as raised:
        serialize(data, fine)
    assert type(raised.value) is RuntimeError
    return str(raised.value)


def test_one_model_range_with_every_option():
    data = {"model_index": 1, "ranges": [
        {"min_z": 2, "max_z": 5, "use_default_extruder": True, "infill_density_percent": 40}]}
    assert serialize(data, 0.25) == DECLARATION + (
        "<objects>\n"
        '    <object id="1">\n'
        '        <range min_z="2" max_z="5">\n'
        '            <option opt_key="extruder">0</option>\n'
        '            <option opt_key="layer_height">0.25</option>\n'
        '            <option opt_key="sparse_infill_density">40%</option>\n'
        "        </range>\n"
        "    </object>\n"
        "</objects>\n")


def test_objects_without_ranges_are_left_out_and_ids_follow_build_order():
    data = {"objects": [
        {"model_index": 1, "ranges": []},
        {"model_index": 2, "ranges": [
            {"min_z": 0, "max_z": 1.5, "use_default_extruder": False, "layer_height_mm": 0.1},
            {"min_z": 1.5, "max_z": 3, "infill_density_percent": 15, "ignored": "member"}]},
        {"model_index": 3, "ranges": [{"min_z": 0, "max_z": 2}]},
    ]}
    assert serialize(data, 0.5) == DECLARATION + (
        "<objects>\n"
        '    <object id="2">\n'
        '        <range min_z="0" max_z="1.5">\n'
        '            <option opt_key="layer_height">0.10000000000000001</option>\n'
        "        </range>\n"
        '        <range min_z="1.5" max_z="3">\n'
        '            <option opt_key="layer_height">0.5</option>\n'
        '            <option opt_key="sparse_infill_density">15%</option>\n'
        "        </range>\n"
        "    </object>\n"
        '    <object id="3">\n'
        '        <range min_z="0" max_z="2">\n'
        '            <option opt_key="layer_height">0.5</option>\n'
        "        </range>\n"
        "    </object>\n"
        "</objects>\n")


def test_one_model_index_becomes_the_object_id():
    assert '<object id="7">' in serialize({"model_index": 7, "ranges": [{"min_z": 0, "max_z": 1}]})


@pytest.mark.parametrize("literal, text", [
    ("0.2", "0.20000000000000001"),
    ("0.1", "0.10000000000000001"),
    ("0.5", "0.5"),
    ("1.0", "1"),
    ("100.0", "100"),
    ("1e-5", "1.0000000000000001e-05"),
    ("1e16", "10000000000000000"),
    ("1e17", "1e+17"),
    ("-0.0", "-0"),
    ("-3", "-3"),
    ("18446744073709551615", "1.8446744073709552e+19"),
])
def test_heights_are_written_with_seventeen_significant_digits(literal, text):
    xml = serialize('{"model_index":1,"ranges":[{"min_z":%s,"max_z":1e300}]}' % literal)
    assert '<range min_z="%s" max_z="1.0000000000000001e+300">' % text in xml


@pytest.mark.parametrize("data", [
    {"objects": []},
    {"objects": [{"model_index": 1, "ranges": []}, {"model_index": 2, "ranges": []}]},
    {"model_index": 1, "ranges": []},
    {"model_index": 0, "ranges": [], "objects_count": 3},
])
def test_nothing_to_write_gives_the_empty_text(data):
    assert serialize(data) == ""


@pytest.mark.parametrize("percent, text", [(0, "0%"), (100, "100%"), (12.5, "12.5%")])
def test_infill_density_bounds_are_inclusive(percent, text):
    assert '<option opt_key="sparse_infill_density">%s</option>' % text in serialize(one_range(infill_density_percent=percent))


@pytest.mark.parametrize("data, message", [
    ({"objects": [], "ranges": []}, DATA + " must use either objects or one model"),
    ({"objects": [], "model_index": 1}, DATA + " must use either objects or one model"),
    ({"objects": {}}, DATA + ".objects must be a non-empty array"),
    ({"objects": [3]}, DATA + ".objects[0] must be an object"),
    ({"objects": [{"ranges": []}]}, DATA + ".objects[0] is missing required field 'model_index'"),
    ({"objects": [{"model_index": 1, "ranges": []}, {"model_index": 3, "ranges": []}]},
     DATA + ".objects[1].model_index must match final build order"),
    ({"objects": [{"model_index": 1.0, "ranges": []}]}, DATA + ".objects[0].model_index must be a non-negative integer ID"),
    ({"objects": [{"model_index": 1}]}, DATA + ".objects[0] is missing required field 'ranges'"),
    ({"objects": [{"model_index": 1, "ranges": None}]}, DATA + ".objects[0].ranges must be a non-empty array"),
    ({"ranges": []}, DATA + " is missing required field 'model_index'"),
    ({"model_index": -1, "ranges": []}, DATA + ".model_index must be a non-negative integer ID"),
    ({"model_index": "1", "ranges": []}, DATA + ".model_index must be a non-negative integer ID"),
    ({"model_index": 1}, DATA + " is missing required field 'ranges'"),
    ({"model_index": 1, "ranges": {}}, DATA + ".ranges must be a non-empty array"),
    # Every entry is checked before any range is.
    ({"objects": [{"model_index": 1, "ranges": [5]}, {"model_index": 5, "ranges": []}]},
     DATA + ".objects[1].model_index must match final build order"),
    ({"objects": [{"model_index": 1, "ranges": [5]}]}, DATA + ".objects[0].ranges[0] must be an object"),
    ({"model_index": 1, "ranges": [{"min_z": 0, "max_z": 1}, []]}, DATA + ".ranges[1] must be an object"),
    ({"model_index": 1, "ranges": [{"max_z": 1}]}, R0 + " is missing required field 'min_z'"),
    ({"model_index": 1, "ranges": [{"min_z": 1}]}, R0 + " is missing required field 'max_z'"),
    (one_range(max_z="1"), R0 + " min_z and max_z must be numbers"),
    (one_range(min_z=True), R0 + " min_z and max_z must be numbers"),
    (one_range(min_z=1), R0 + " must have finite min_z < max_z"),
    (one_range(min_z=2), R0 + " must have finite min_z < max_z"),
    (one_range(options={"layer_height": "0.1"}), R0 + " must use numeric business fields, not target options"),
    (one_range(options=None, use_default_extruder="yes"), R0 + " must use numeric business fields, not target options"),
    (one_range(use_default_extruder="true"), R0 + ".use_default_extruder must be a boolean"),
    (one_range(use_default_extruder=1), R0 + ".use_default_extruder must be a boolean"),
    (one_range(layer_height_mm=0), R0 + ".layer_height_mm must be a positive number"),
    (one_range(layer_height_mm=-0.1), R0 + ".layer_height_mm must be a positive number"),
    (one_range(layer_height_mm="0.1"), R0 + ".layer_height_mm must be a positive number"),
    (one_range(layer_height_mm=None), R0 + ".layer_height_mm must be a positive number"),
    (one_range(infill_density_percent=100.5), R0 + ".infill_density_percent must be a number from 0 to 100"),
    (one_range(infill_density_percent=-1), R0 + ".infill_density_percent must be a number from 0 to 100"),
    (one_range(infill_density_percent="40"), R0 + ".infill_density_percent must be a number from 0 to 100"),
])
def test_refuses_malformed_data(data, message):
    assert refusal(data) == message


@pytest.mark.parametrize("fine", [0.0, -0.2, math.inf, math.nan])
def test_fine_layer_height_must_be_positive_when_a_range_needs_it(fine):
    assert refusal(one_range(), fine) == "final project settings.layer_height must be a positive number"
    assert "<option opt_key=\"layer_height\">0.25</option>" in serialize(one_range(layer_height_mm=0.25), fine)
    assert serialize({"model_index": 1, "ranges": []}, fine) == ""


@pytest.mark.parametrize("text, message", [
    ("", "invalid layer range data JSON: [json.exception.parse_error.101] parse error at line 1, column 1: "
         "attempting to parse an empty input; check that your input string or stream contains the expected JSON"),
    ('{"model_index":1} // note', "invalid layer range data JSON: [json.exception.parse_error.101] parse error at "
     "line 1, column 19: syntax error while parsing value - invalid literal; last read: '1} /'; "
     "expected end of input"),
    ('{"model_index":1,"ranges":[{"min_z":0,"max_z":1e400}]}',
     "invalid layer range data JSON: [json.exception.out_of_range.406] number overflow parsing '1e400'"),
    ('{"model_index":1,"ranges":[],"model_index":2}', "duplicate JSON field in layer range data: model_index"),
    ('{"model_index":1,"ranges":[{"min_z":0,"max_z":1,"min_z":0}]}', "duplicate JSON field in layer range data: min_z"),
    ('[{"a":1,"a":2}]', "duplicate JSON field in layer range data: a"),
    ("[]", "layer range data must be a JSON object"),
    ("null", "layer range data must be a JSON object"),
])
def test_refuses_data_that_is_not_one_json_object(text, message):
    assert refusal(text) == message


def test_accepts_nested_keys_that_repeat_outer_keys():
    data = '{"model_index":1,"ranges":[{"min_z":0,"max_z":1,"ranges":{"model_index":2}}]}'
    assert '<object id="1">' in serialize(data)
