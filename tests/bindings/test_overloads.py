"""Which overload a call reaches and which Python values the parameters take. Without the
module's `__file__`, a call that gets as far as the data directory says so in its message."""
import re

import pytest

import zorvik_metadata as zm

REACHED_DATA = "AttributeError: module 'zorvik_metadata' has no attribute '__file__'"
REFUSED_SOURCE = "project_source requires project_json=None or the one-argument built-in overload"
PARSE_ERROR = ("[json.exception.parse_error.101] parse error at line 1, column 2: "
               "syntax error while parsing value - invalid literal; last read: 'no'")
UNSERIALISABLE_SET = "Object of type set is not JSON serializable"
NO_MATCH = "incompatible function arguments"


class Mapping(dict):
    pass


class Index:
    def __index__(self):
        return 2


def compose(*args, **kwargs):
    return lambda: zm.compose_project_settings(*args, **kwargs)


# (call, exception class, message; NO_MATCH stands for pybind11's argument mismatch of the function)
CASES = [
    pytest.param(compose('{"project_source":null}'), ValueError, REACHED_DATA, id="text-builtin"),
    pytest.param(compose(None, '{"project_source":null}'), ValueError, REACHED_DATA, id="none-text-builtin"),
    pytest.param(compose("{}", '{"project_source":null}'), ValueError, REFUSED_SOURCE, id="text-text-refused"),
    pytest.param(compose("{}", "[1]"), ValueError, REACHED_DATA, id="text-array-request-passes"),
    pytest.param(compose({"project_source": None}), ValueError, REACHED_DATA, id="dict-builtin"),
    pytest.param(compose(None, {"project_source": None}), ValueError, REACHED_DATA, id="none-dict-builtin"),
    pytest.param(compose({}, {"project_source": None}), ValueError, REFUSED_SOURCE, id="dict-dict-refused"),
    pytest.param(compose({"s": {1}}), TypeError, UNSERIALISABLE_SET, id="dict-converted"),
    pytest.param(compose(None, None), TypeError, NO_MATCH, id="none-none"),
    pytest.param(compose("{}", {"project_source": 1}), TypeError, NO_MATCH, id="text-dict"),
    pytest.param(compose(request={"s": {1}}), TypeError, UNSERIALISABLE_SET, id="keyword-request-dict"),
    pytest.param(compose(request_json='{"project_source":1}'), ValueError, REACHED_DATA, id="keyword-request_json"),
    pytest.param(compose(request="{}"), TypeError, NO_MATCH, id="keyword-request-text"),
    pytest.param(compose(project_json="{}", request_json='{"project_source":1}'), ValueError, REFUSED_SOURCE,
                 id="keywords-text"),
    pytest.param(compose(project={}, request={"project_source": 1}), ValueError, REFUSED_SOURCE,
                 id="keywords-dict"),
    pytest.param(compose(b"{}", bytearray(b'{"project_source":1}')), ValueError, REFUSED_SOURCE,
                 id="bytes-and-bytearray"),
    pytest.param(lambda: zm.source_material_settings_parts(b'{"slicer_id":1}'), ValueError,
                 "[json.exception.type_error.302] type must be string, but is number", id="bytes-as-text"),
    pytest.param(lambda: zm.source_material_settings_parts("\ud800"), TypeError, NO_MATCH, id="str-without-utf8"),
    pytest.param(lambda: zm.list_project_options(Mapping(a=1)), ValueError, REACHED_DATA, id="dict-subclass"),
    pytest.param(lambda: zm.list_project_options([("a", 1)]), TypeError, NO_MATCH, id="list-for-dict"),
    pytest.param(lambda: zm.import_template_metadata("{}", None, None, None, None, "not json", None), ValueError,
                 PARSE_ERROR, id="none-for-bool"),
    pytest.param(lambda: zm.import_template_metadata("{}", None, None, None, None, "not json", 1), ValueError,
                 PARSE_ERROR, id="number-for-bool"),
    pytest.param(lambda: zm.import_template_metadata("{}", None, None, None, None, "not json", "yes"), TypeError,
                 NO_MATCH, id="text-for-bool"),
    pytest.param(lambda: zm.read_source_metadata("{}", "", "not json"), RuntimeError, PARSE_ERROR,
                 id="optional-texts-default-none"),
    pytest.param(lambda: zm.read_source_metadata(project_json="{}", model_settings_xml="", request_json="not json",
                                                 placement_json=None), RuntimeError, PARSE_ERROR,
                 id="keyword-optional-text"),
    pytest.param(lambda: zm.read_placement_warnings(), TypeError, NO_MATCH, id="none-accepted-but-required"),
    pytest.param(lambda: zm.resolve_template_build_plate("not json", "", None, None), TypeError, NO_MATCH,
                 id="missing-argument"),
    pytest.param(lambda: zm.metadata_target(slicer="X"), TypeError, NO_MATCH, id="unknown-keyword"),
    pytest.param(lambda: zm.metadata_target("X", "Y"), TypeError, NO_MATCH, id="too-many-arguments"),
    pytest.param(lambda: zm.list_machines("X"), ValueError, REACHED_DATA, id="default-version"),
    pytest.param(lambda: zm.list_native_fields(slicer_id="X", application_version="1"), ValueError, REACHED_DATA,
                 id="keyword-version"),
    pytest.param(lambda: zm.serialize_layer_config_ranges("{}", "1"), TypeError, NO_MATCH, id="text-for-float"),
]


@pytest.mark.usefixtures("without_module_file")
@pytest.mark.parametrize("call, error, message", CASES)
def test_overload_and_parameter_resolution(call, error, message):
    with pytest.raises(Exception) as raised:
        call()
    assert type(raised.value) is error
    if message == NO_MATCH:
        assert re.match(r"\w+\(\): incompatible function arguments\.", str(raised.value))
    else:
        assert str(raised.value) == message


@pytest.mark.parametrize("height", [1, Index(), True])
def test_float_parameter_takes_numbers_that_convert(height):
    try:
        zm.serialize_layer_config_ranges("{}", height)
    except TypeError as error:
        pytest.fail(f"{height!r} was refused: {error}")
    except (RuntimeError, ValueError, IndexError):
        pass
