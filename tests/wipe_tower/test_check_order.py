import pytest

from .conftest import DIALECT, patch_error

SLOTS = {"wipe_tower_x": ["1"], "wipe_tower_y": ["2"]}
PLATE_0 = '{"plate_index":0,"x_mm":1,"y_mm":2}'


@pytest.mark.parametrize("project, settings, dialect, message", [
    ("{", "{", "{", "invalid JSON: [json.exception.parse_error.101] parse error at line 1, column 2: "
                    "syntax error while parsing object key - unexpected end of input; expected string literal"),
    ({}, '{"a":1,"a":2}', '{"b":1,"b":2}', "duplicate JSON field: a"),
    ({}, "{}", '{"b":1,"b":2}', "duplicate JSON field: b"),
    ([], '{"positions":[{"plate_index":-0}]}', [], "project settings must be an object"),
    ({}, '{"positions":[{"plate_index":-0}]}', [], "wipe tower plate_index must be a nonnegative integer"),
    ({}, '{"foo":{"plate_index":-0}}', DIALECT, "wipe tower plate_index must be a nonnegative integer"),
    ({}, '{"foo":1}', [], "wipe tower dialect must be an object"),
    ({}, '{"foo":1}', dict(DIALECT, a=1), "unknown wipe tower dialect field: a"),
    ({}, '{"foo":1}', {"rotation_key": "r"}, "missing wipe tower dialect field: enabled_key"),
    ({}, '{"enabled":"yes","width_mm":"5"}', DIALECT, "wipe tower enabled must be boolean"),
    ({}, '{"wall_type":3,"enabled":"yes"}', DIALECT, "wipe tower dialect field wall_type must be text"),
    ({}, '{"width_mm":0,"positions":7}', DIALECT, "wipe tower width_mm must be finite and positive"),
    ({}, '{"positions":[{"plate_index":1.0,"x_mm":null,"y_mm":2}]}', DIALECT,
     "wipe tower plate_index must be a nonnegative integer"),
    ({}, '{"positions":[{"x_mm":1,"y_mm":2,"w":0}]}', DIALECT, "unknown wipe tower position field: w"),
    ({"wipe_tower_x": ["x"]}, '{"wall_type":"rib","positions":[%s]}' % PLATE_0, DIALECT,
     "wipe tower dialect does not support wall_type 'rib'"),
    ({"wipe_tower_x": ["x"], "wipe_tower_y": [1]}, '{"positions":[%s]}' % PLATE_0, DIALECT,
     "wipe_tower_x must be an array of finite numeric strings"),
    ({"wipe_tower_x": ["1"], "wipe_tower_y": ["1", "2"]}, '{"positions":[%s,%s]}' % (PLATE_0, PLATE_0), DIALECT,
     "wipe tower x/y plate counts differ"),
    (SLOTS, '{"positions":[{"plate_index":5,"x_mm":1,"y_mm":2},{"plate_index":5,"x_mm":1,"y_mm":2}]}', DIALECT,
     "wipe tower plate_index 5 has no existing coordinate slot"),
    (SLOTS, '{"positions":[%s,%s,{"plate_index":9,"x_mm":1,"y_mm":2}]}' % (PLATE_0, PLATE_0), DIALECT,
     "wipe tower plate_index occurs more than once"),
    (SLOTS, '{"positions":[%s]}' % PLATE_0, DIALECT,
     "wipe tower requires the existing process difference-list entry"),
])
def test_first_fault_in_check_order_is_reported(project, settings, dialect, message):
    assert patch_error(project, settings, dialect) == message
