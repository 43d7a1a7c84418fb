import pytest

from .conftest import patch_error, run_patch

X_MESSAGE = "wipe_tower_x must be an array of finite numeric strings"
PLATE_0 = '{"plate_index":0,"x_mm":1,"y_mm":2}'
PLATE_1 = '{"plate_index":1,"x_mm":1,"y_mm":2}'


def positions(*items):
    return '{"positions":[%s]}' % ",".join(items)


def test_named_slot_rewritten_and_others_kept_verbatim(project):
    project["wipe_tower_x"] = ["10.50", "20"]
    patched = run_patch(project, positions('{"plate_index":1,"x_mm":5.5,"y_mm":-0}'))
    assert patched["wipe_tower_x"] == ["10.50", "5.5"]
    assert patched["wipe_tower_y"] == ["30", "-0"]
    assert patched["different_settings_to_system"] == ["wipe_tower_x;wipe_tower_y", "machine_key"]


def test_several_plates_take_their_own_negative_zero_flags(project):
    patched = run_patch(project, positions('{"plate_index":1,"x_mm":3,"y_mm":-0}',
                                           '{"plate_index":0,"x_mm":-0,"y_mm":5}'))
    assert (patched["wipe_tower_x"], patched["wipe_tower_y"]) == (["-0", "3"], ["5", "-0"])


def test_project_without_coordinates_gets_its_first_slot_only():
    patched = run_patch({"different_settings_to_system": [""]}, positions(PLATE_0))
    assert patched == {"different_settings_to_system": ["wipe_tower_x;wipe_tower_y"],
                       "wipe_tower_x": ["1"], "wipe_tower_y": ["2"]}


@pytest.mark.parametrize("project, settings, message", [
    ({}, positions(PLATE_1), "wipe tower plate_index 1 has no existing coordinate slot"),
    ({}, positions(PLATE_0, PLATE_1), "wipe tower plate_index 1 has no existing coordinate slot"),
    ({}, positions(PLATE_0, PLATE_0), "wipe tower plate_index occurs more than once"),
    ({"wipe_tower_x": ["1"], "wipe_tower_y": ["2"]}, positions(PLATE_0, PLATE_0),
     "wipe tower plate_index occurs more than once"),
    ({"wipe_tower_x": ["12 "], "wipe_tower_y": ["1"]}, positions(PLATE_0), X_MESSAGE),
    ({"wipe_tower_x": [12], "wipe_tower_y": ["1"]}, positions(PLATE_0), X_MESSAGE),
    ({"wipe_tower_x": "12", "wipe_tower_y": ["1"]}, positions(PLATE_0), X_MESSAGE),
    ({"wipe_tower_x": [""], "wipe_tower_y": ["1"]}, positions(PLATE_0), X_MESSAGE),
    ({"wipe_tower_x": ["1"], "wipe_tower_y": [None]}, positions(PLATE_0),
     "wipe_tower_y must be an array of finite numeric strings"),
    ({"wipe_tower_x": ["1", "2"], "wipe_tower_y": ["1", "2", "3"]}, positions(PLATE_0),
     "wipe tower x/y plate counts differ"),
    ({"wipe_tower_y": ["1"]}, positions(PLATE_0), "wipe tower x/y plate counts differ"),
])
def test_refused_positions_against_the_project(project, settings, message):
    assert patch_error(project, settings) == message


@pytest.mark.parametrize("project", [
    {"wipe_tower_x": ["12 "], "wipe_tower_y": ["1"]},
    {"wipe_tower_x": ["1", "2"], "wipe_tower_y": ["1", "2", "3"]},
])
def test_coordinate_arrays_are_not_read_without_positions(project):
    assert run_patch(project, '{"positions":[]}') == project
