"""How each registration's failures reach Python: caught and turned into ValueError, or left to
the binding library's default translation (RuntimeError, or a Python error raised again)."""
import math

import pytest

import zorvik_metadata as zm

NO_FILE = "module 'zorvik_metadata' has no attribute '__file__'"
NOT_JSON = "not json"
PARSE_ERROR = ("[json.exception.parse_error.101] parse error at line 1, column 2: "
               "syntax error while parsing value - invalid literal; last read: 'no'")
NO_SLICER_ID = "[json.exception.out_of_range.403] key 'slicer_id' not found"
NOT_AN_OBJECT = "[json.exception.type_error.304] cannot use at() with array"
SLICER_ID_NUMBER = "[json.exception.type_error.302] type must be string, but is number"
VERSION_NULL = "[json.exception.type_error.302] type must be string, but is null"
SELECTING = '{"slicer_id":"X"}'
REFUSED_SOURCE = "project_source requires project_json=None or the one-argument built-in overload"

# Registrations that take a request_json and select its target before anything else.
CATCHING_REQUEST_READERS = {
    "source_material_settings_parts": lambda request: zm.source_material_settings_parts(request),
    "extract_source_material_slots": lambda request: zm.extract_source_material_slots("{}", "", request),
    "template_import_parts": lambda request: zm.template_import_parts(request),
    "resolve_template_build_plate": lambda request: zm.resolve_template_build_plate(request, "", None, None, None),
    "import_template_metadata": lambda request: zm.import_template_metadata(
        "{}", None, None, None, None, request, False),
}
DEFAULT_REQUEST_READERS = {
    "read_project_layout": lambda request: zm.read_project_layout("{}", request),
    "read_source_metadata": lambda request: zm.read_source_metadata("{}", "", request),
}

# Registrations whose first step is the data directory (after any request parse).
CATCHING_DATA_READERS = {
    **CATCHING_REQUEST_READERS,
    "detect_template_source": lambda _: zm.detect_template_source(None, None),
    "compose_project_settings(request_json)": lambda _: zm.compose_project_settings("{}"),
    "compose_project_settings(project_json, request_json)": lambda _: zm.compose_project_settings("{}", "{}"),
    "compose_project_settings(request)": lambda _: zm.compose_project_settings({}),
    "compose_project_settings(project, request)": lambda _: zm.compose_project_settings(None, {}),
    "list_targets": lambda _: zm.list_targets(),
    "list_project_options": lambda _: zm.list_project_options({}),
    "resolve_project_materials": lambda _: zm.resolve_project_materials({}),
    "list_native_fields": lambda _: zm.list_native_fields("X"),
    "list_machines": lambda _: zm.list_machines("X"),
    "native_project_source_catalog": lambda _: zm.native_project_source_catalog("X"),
    "compose_model_metadata(project_json, request_json)": lambda _: zm.compose_model_metadata("{}", "{}"),
    "compose_model_metadata(project, request)": lambda _: zm.compose_model_metadata({}, {}),
}
DEFAULT_DATA_READERS = {
    **DEFAULT_REQUEST_READERS,
    "metadata_target": lambda _: zm.metadata_target("X"),
    "metadata_resource_specs": lambda _: zm.metadata_resource_specs("X"),
}


def request_rows(readers, error, request, message):
    return [pytest.param(call, request, False, error, message, id=f"{name}-{message[:40]}")
            for name, call in readers.items()]


def missing_file_rows(readers, error, message):
    return [pytest.param(call, SELECTING, True, error, message, id=f"{name}-no-file")
            for name, call in readers.items()]


# (call, argument, without __file__, exception class, exact message or prefix ending in "...")
TABLE = [
    *request_rows(CATCHING_REQUEST_READERS, ValueError, NOT_JSON, PARSE_ERROR),
    *request_rows(DEFAULT_REQUEST_READERS, RuntimeError, NOT_JSON, PARSE_ERROR),
    *request_rows(CATCHING_REQUEST_READERS, ValueError, "{}", NO_SLICER_ID),
    *request_rows(DEFAULT_REQUEST_READERS, RuntimeError, "{}", NO_SLICER_ID),
    *request_rows(CATCHING_REQUEST_READERS, ValueError, "[]", NOT_AN_OBJECT),
    *request_rows(DEFAULT_REQUEST_READERS, RuntimeError, '{"slicer_id":1}', SLICER_ID_NUMBER),
    *request_rows(CATCHING_REQUEST_READERS, ValueError, '{"slicer_id":"X","application_version":null}',
                  VERSION_NULL),
    *request_rows(DEFAULT_REQUEST_READERS, RuntimeError, '{"slicer_id":"X","application_version":null}',
                  VERSION_NULL),
    *missing_file_rows(CATCHING_DATA_READERS, ValueError, "AttributeError: " + NO_FILE),
    *missing_file_rows(DEFAULT_DATA_READERS, AttributeError, NO_FILE),
    # The explicit text road refuses project_source before it looks for the data directory.
    pytest.param(lambda request: zm.compose_project_settings("{}", request), '{"project_source":null}', True,
                 ValueError, REFUSED_SOURCE, id="compose-text-project_source"),
    pytest.param(lambda request: zm.compose_project_settings("{}", request), NOT_JSON, False,
                 ValueError, PARSE_ERROR, id="compose-text-not-json"),
    pytest.param(lambda request: zm.compose_project_settings({}, request), {"project_source": 0}, True,
                 ValueError, REFUSED_SOURCE, id="compose-dict-project_source"),
    # Dictionary conversions: caught (with the Python error's type name) or passed unchanged.
    pytest.param(zm.list_project_options, {"a": {1}}, False,
                 ValueError, "TypeError: Object of type set is not JSON serializable...", id="options-set"),
    pytest.param(zm.list_project_options, {"a": math.nan}, False,
                 ValueError, "ValueError: Out of range float values are not JSON compliant: nan...",
                 id="options-nan"),
    pytest.param(zm.resolve_project_materials, {"a": [math.inf]}, False,
                 ValueError, "ValueError: Out of range float values are not JSON compliant: inf...",
                 id="materials-inf"),
    pytest.param(lambda request: zm.compose_model_metadata({"p": {1}}, request), {"r": frozenset()}, False,
                 ValueError, "TypeError: Object of type frozenset is not JSON serializable...",
                 id="metadata-request-first"),
    pytest.param(zm.compose_project_settings, {"a": {1}}, True,
                 TypeError, "Object of type set is not JSON serializable", id="compose-dict-set"),
    pytest.param(lambda request: zm.compose_project_settings(None, request), {"a": math.nan}, True,
                 ValueError, "Out of range float values are not JSON compliant: nan", id="compose-none-nan"),
    pytest.param(lambda request: zm.compose_project_settings({"p": {1}}, request), {"r": frozenset()}, True,
                 TypeError, "Object of type set is not JSON serializable", id="compose-project-first"),
]


@pytest.mark.parametrize("call, argument, without_file, error, message", TABLE)
def test_failure_translation(call, argument, without_file, error, message, request):
    if without_file:
        request.getfixturevalue("without_module_file")
    with pytest.raises(Exception) as raised:
        call(argument)
    assert type(raised.value) is error
    if message.endswith("..."):
        assert str(raised.value).startswith(message[:-3])
    else:
        assert str(raised.value) == message


# The parser quotes the bytes it last read; ill-formed UTF-8 among them must not turn the
# failure into a UnicodeDecodeError.
INVALID_UTF8 = b'{"slicer_id":"\xff"}'
UNREADABLE_PREFIX = ("[json.exception.parse_error.101] parse error at line 1, column 15: syntax error while "
                     "parsing value - invalid string: ill-formed UTF-8 byte; last read: '\"\ufffd'")


@pytest.mark.parametrize("call, error", [
    (lambda: zm.source_material_settings_parts(INVALID_UTF8), ValueError),
    (lambda: zm.read_project_layout("{}", INVALID_UTF8), RuntimeError),
])
def test_ill_formed_utf8_in_a_message_is_replaced(call, error):
    with pytest.raises(error) as raised:
        call()
    assert type(raised.value) is error
    assert str(raised.value) == UNREADABLE_PREFIX
