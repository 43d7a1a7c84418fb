import json

import pytest
import zorvik_metadata as zm

from .conftest import DIALECT


def test_own_errors_become_value_error():
    with pytest.raises(ValueError, match=r"^wipe tower dialect must be an object$"):
        zm.patch_wipe_tower("{}", "{}", "[]")


def test_prusa3_road_failures_come_back_as_value_error():
    # Any failure of the PrusaSlicer 3 code is carried on with its own message.
    with pytest.raises(ValueError, match=r"^PrusaSlicer 3: requires one native FFF config container; "
                       r"multi-configuration projects are not yet supported$"):
        zm.patch_wipe_tower('{"k":"v"}', '{"enabled":true}', '{"project_format":"prusa3"}')


@pytest.mark.parametrize("project_format", ["3", "null", '["prusa3"]'])
def test_json_library_error_passing_out_becomes_runtime_error(project_format):
    # A project_format that is not text fails the PrusaSlicer 3 test with the library's own type error.
    dialect = json.dumps(DIALECT)[:-1] + ', "project_format": %s}' % project_format
    type_name = {"3": "number", "null": "null", '["prusa3"]': "array"}[project_format]
    with pytest.raises(RuntimeError) as caught:
        zm.patch_wipe_tower("{}", "{}", dialect)
    assert str(caught.value) == "[json.exception.type_error.302] type must be string, but is " + type_name


def test_other_project_formats_are_unknown_dialect_fields():
    with pytest.raises(ValueError, match=r"^unknown wipe tower dialect field: project_format$"):
        zm.patch_wipe_tower("{}", "{}", json.dumps(dict(DIALECT, project_format="Prusa3")))
