"""Dictionaries that json.dumps refuses, or writes as a text the parser refuses, fail on every
dictionary overload with the words of json.dumps and the parser; what json.dumps turns into
other JSON (a tuple, a number key, a subclass) reaches the composition as that JSON."""
import enum
import math

import pytest

import zorvik_metadata as zm

BAMBU = {"slicer_id": "BambuStudio", "application_version": "02.08.02.61"}
TOO_DEEP = "[json.exception.parse_error.101] parse error: nesting exceeds 512 levels"
NOT_TEXT = "[json.exception.type_error.302] type must be string, but is "


class Level(enum.IntEnum):
    ONE = 1


class Mapping(dict):
    pass


class Real(float):
    pass


def nested(levels):
    """A dictionary `levels` containers deep."""
    value = []
    for _ in range(levels - 2):
        value = [value]
    return {"a": value}


def cycle():
    value = {"a": 1}
    value["self"] = value
    return value


def list_cycle():
    value = []
    value.append(value)
    return {"a": value}


# The dictionary as each overload takes it; the project is converted before the request.
COMPOSE = {
    "request": lambda value: zm.compose_project_settings(value),
    "none, request": lambda value: zm.compose_project_settings(None, value),
    "project": lambda value: zm.compose_project_settings(value, {"s": {1}}),
    "project, request": lambda value: zm.compose_project_settings({}, value),
}
CAUGHT = {
    "list_project_options": zm.list_project_options,
    "resolve_project_materials": zm.resolve_project_materials,
}

# (dictionary, the Python error json.dumps raises, its message)
UNWRITABLE = [
    pytest.param({"a": math.nan}, ValueError, "Out of range float values are not JSON compliant: nan", id="nan"),
    pytest.param({"a": [math.inf]}, ValueError, "Out of range float values are not JSON compliant: inf", id="inf"),
    pytest.param({"a": {"b": -math.inf}}, ValueError, "Out of range float values are not JSON compliant: -inf",
                 id="-inf"),
    pytest.param({"a": {math.nan: 1}}, ValueError, "Out of range float values are not JSON compliant: nan",
                 id="nan-key"),
    pytest.param({"a": {1}}, TypeError, "Object of type set is not JSON serializable", id="set"),
    pytest.param({"a": [b"x"]}, TypeError, "Object of type bytes is not JSON serializable", id="bytes"),
    pytest.param({"a": object()}, TypeError, "Object of type object is not JSON serializable", id="object"),
    pytest.param({"a": {1: 2, "b": 3}}, TypeError, "'<' not supported between instances of 'str' and 'int'",
                 id="mixed-keys"),
    pytest.param({"a": {(1,): 2}}, TypeError, "keys must be str, int, float, bool or None, not tuple",
                 id="tuple-key"),
    pytest.param({"a": "\ud800"}, UnicodeEncodeError,
                 "'utf-8' codec can't encode character '\\ud800' in position 6: surrogates not allowed",
                 id="surrogate"),
    pytest.param({"\udc00": 1}, UnicodeEncodeError,
                 "'utf-8' codec can't encode character '\\udc00' in position 2: surrogates not allowed",
                 id="surrogate-key"),
    pytest.param(cycle(), ValueError, "Circular reference detected", id="cycle"),
    pytest.param(list_cycle(), ValueError, "Circular reference detected", id="list-cycle"),
    pytest.param(nested(200_000), RecursionError, "maximum recursion depth exceeded while encoding a JSON object",
                 id="beyond-recursion"),
]


@pytest.mark.parametrize("call", [*COMPOSE, *CAUGHT])
@pytest.mark.parametrize("value, error, message", UNWRITABLE)
def test_refusals_of_json_dumps(call, value, error, message):
    with pytest.raises(Exception) as raised:
        {**COMPOSE, **CAUGHT}[call](value)
    if call in COMPOSE:
        assert type(raised.value) is error
        assert str(raised.value) == message
    else:
        # Caught and named by its type; the traceback lines of the Python error, where it has one, follow.
        assert type(raised.value) is ValueError
        assert str(raised.value).split("\n\nAt:\n")[0] == f"{error.__name__}: {message}"


# (call, its refusal of a dictionary 512 containers deep, its refusal of one 513 deep)
DEPTHS = [
    pytest.param(COMPOSE["request"], "[json.exception.out_of_range.403] key 'application_version' not found",
                 TOO_DEEP, id="request"),
    pytest.param(COMPOSE["none, request"], "[json.exception.out_of_range.403] key 'application_version' not found",
                 TOO_DEEP, id="none, request"),
    pytest.param(COMPOSE["project, request"], "[json.exception.out_of_range.403] key 'application_version' not found",
                 TOO_DEEP, id="project, request"),
    pytest.param(lambda value: zm.compose_project_settings(value, BAMBU),
                 "request is missing required field 'machine_uid'",
                 "invalid base project settings JSON: " + TOO_DEEP, id="project"),
    pytest.param(zm.list_project_options, "options request requires non-empty 'slicer_id'",
                 "invalid native options JSON: " + TOO_DEEP, id="list_project_options"),
    pytest.param(zm.resolve_project_materials, "material selection requires non-empty 'application_version'",
                 "invalid material selection JSON: " + TOO_DEEP, id="resolve_project_materials"),
]


@pytest.mark.parametrize("call, at_the_cap, beyond", DEPTHS)
@pytest.mark.parametrize("levels", [512, 513, 5000])
def test_nesting_is_capped_as_the_parser_caps_it(call, at_the_cap, beyond, levels):
    with pytest.raises(ValueError) as raised:
        call(nested(levels))
    assert type(raised.value) is ValueError
    assert str(raised.value) == (at_the_cap if levels == 512 else beyond)


@pytest.mark.parametrize("call", ["request", "none, request", "project, request"])
@pytest.mark.parametrize("version, message", [
    (True, NOT_TEXT + "boolean"),
    (0, NOT_TEXT + "number"),
    (-0.0, NOT_TEXT + "number"),
    (2**64, NOT_TEXT + "number"),
    (Level.ONE, NOT_TEXT + "number"),
    (Real(1.5), NOT_TEXT + "number"),
    (None, NOT_TEXT + "null"),
    (("1",), NOT_TEXT + "array"),
    ({1: "1"}, NOT_TEXT + "object"),
    (Mapping(a="1"), NOT_TEXT + "object"),
])
def test_values_reach_the_composition_as_their_json(call, version, message):
    with pytest.raises(ValueError) as raised:
        COMPOSE[call]({"application_version": version})
    assert str(raised.value) == message

