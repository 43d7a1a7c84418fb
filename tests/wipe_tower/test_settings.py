import json

import pytest
import zorvik_metadata as zm

from .conftest import DIALECT, patch_error

NONNEGATIVE = "wipe tower plate_index must be a nonnegative integer"
REQUIRES_THREE = "wipe tower position requires plate_index, x_mm and y_mm"


@pytest.mark.parametrize("settings, message", [
    ("[]", "wipe tower settings must be an object"),
    ('"x"', "wipe tower settings must be an object"),
    ('{"foo":1,"enabled":true}', "unknown wipe tower settings field: foo"),
    ('{"zeta":1,"Alpha":1}', "unknown wipe tower settings field: Alpha"),
    ('{"wall_type":3}', "wipe tower dialect field wall_type must be text"),
    ('{"wall_type":""}', "wipe tower dialect requires six distinct nonempty field names"),
    ('{"enabled":1}', "wipe tower enabled must be boolean"),
    ('{"enabled":"true"}', "wipe tower enabled must be boolean"),
    ('{"width_mm":"5"}', "wipe tower width_mm must be numeric"),
    ('{"width_mm":0}', "wipe tower width_mm must be finite and positive"),
    ('{"width_mm":-0}', "wipe tower width_mm must be finite and positive"),
    ('{"width_mm":-0.0}', "wipe tower width_mm must be finite and positive"),
    ('{"width_mm":-3}', "wipe tower width_mm must be finite and positive"),
    ('{"rotation_deg":true}', "wipe tower rotation_deg must be numeric"),
    ('{"positions":null}', "wipe tower positions must be an array"),
    ('{"positions":{}}', "wipe tower positions must be an array"),
])
def test_refused_settings(settings, message):
    assert patch_error({}, settings) == message


@pytest.mark.parametrize("position, message", [
    ("7", "wipe tower position must be an object"),
    ('{"plate_index":0,"x_mm":1,"y_mm":2,"z_mm":3}', "unknown wipe tower position field: z_mm"),
    ('{"plate_index":0,"x_mm":1}', REQUIRES_THREE),
    ("{}", REQUIRES_THREE),
    ('{"plate_index":1.0,"x_mm":1,"y_mm":2}', NONNEGATIVE),
    ('{"plate_index":-1,"x_mm":1,"y_mm":2}', NONNEGATIVE),
    ('{"plate_index":null,"x_mm":1,"y_mm":2}', NONNEGATIVE),
    ('{"plate_index":"0","x_mm":1,"y_mm":2}', NONNEGATIVE),
    ('{"plate_index":0,"x_mm":null,"y_mm":2}', "wipe tower x_mm must be numeric"),
    ('{"plate_index":0,"x_mm":1,"y_mm":"2"}', "wipe tower y_mm must be numeric"),
    # The largest unsigned 64-bit index is read, then finds no slot.
    ('{"plate_index":18446744073709551615,"x_mm":1,"y_mm":2}',
     "wipe tower plate_index 18446744073709551615 has no existing coordinate slot"),
])
def test_refused_positions(position, message):
    assert patch_error({"wipe_tower_x": ["1"], "wipe_tower_y": ["2"]}, '{"positions":[%s]}' % position) == message


@pytest.mark.parametrize("settings", [
    "{}",
    '{"enabled":null,"width_mm":null,"rotation_deg":null,"wall_type":null}',
    '{"positions":[]}',
])
def test_settings_that_change_nothing_need_no_difference_list(settings):
    # Re-serialised compactly with keys in byte order, non-ASCII text written as it is.
    result = zm.patch_wipe_tower('{"b": "\u00e9", "a": ["x"]}', settings, json.dumps(DIALECT))
    assert result == '{"a":["x"],"b":"\u00e9"}'

