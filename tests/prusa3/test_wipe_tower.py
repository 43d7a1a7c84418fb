"""patch_wipe_tower on PrusaSlicer 3 native projects: the dialect hands the whole patch over."""
import copy
import json

import pytest

import zorvik_metadata as zm

from .native_projects import edited, mk4s_container, mk4s_project

PRUSA3 = '{"project_format":"prusa3"}'


def patch(project, settings):
    return zm.patch_wipe_tower(json.dumps(project), json.dumps(settings), PRUSA3)


def compact(document):
    return json.dumps(document, separators=(",", ":"), sort_keys=True)


def container_of(document):
    return document["config_containers"][0]


def test_writes_print_settings_and_named_plates_exactly(project):
    settings = {"enabled": True, "width_mm": "45", "rotation_deg": [30],
                "positions": [{"plate_index": 1, "x_mm": 100, "y_mm": {"value": 120.5}}]}
    expected = copy.deepcopy(project)
    print_settings = container_of(expected)["configuration"]["print_settings"]
    print_settings.update(wipe_tower=True, wipe_tower_width=45.0)
    container_of(expected)["beds"][1]["wipe_tower"] = {"rotation_angle": 30.0, "x": 100.0, "y": 120.5}
    # The first plate is not named, so its tower keeps its place and rotation.
    assert patch(project, settings) == compact(expected)


def test_rotation_alone_turns_every_existing_tower(project):
    expected = copy.deepcopy(project)
    container_of(expected)["beds"][0]["wipe_tower"]["rotation_angle"] = -15.0
    assert patch(project, {"rotation_deg": -15}) == compact(expected)


@pytest.mark.parametrize("settings", [{}, {"positions": [], "rotation_deg": 30}])
def test_settings_that_change_nothing_return_the_project(project, settings):
    assert patch(project, settings) == compact(project)


def test_exported_container_is_wrapped_with_one_plate(container):
    result = json.loads(patch(container, {"positions": [{"plate_index": 0, "x_mm": 10, "y_mm": 20}]}))
    expected_container = dict(container, beds=[{"custom_gcode": None, "position_x": 0.0, "position_y": 0.0,
                                                "wipe_tower": {"rotation_angle": 0.0, "x": 10.0, "y": 20.0}}])
    assert result == {"config_containers": [expected_container], "objects": [],
                      "project": {"id": "mk4s-0.4", "version": 1}}


def refusal(project, settings):
    with pytest.raises(ValueError) as caught:
        patch(project, settings)
    return str(caught.value)


POSITION = {"plate_index": 0, "x_mm": 1, "y_mm": 2}

SETTINGS_REFUSALS = [
    (None, "wipe tower settings require an object"),
    ([], "wipe tower settings require an object"),
    ({"enabled": True, "wall_type": "rib"}, "unknown wipe tower field 'wall_type'"),
    ({"enabled": 1}, "wipe tower enabled must be a boolean"),
    ({"width_mm": 0}, "wipe tower width must be positive"),
    ({"width_mm": "-1"}, "wipe tower width must be positive"),
    ({"width_mm": "wide"}, "expected finite numeric value"),
    ({"width_mm": []}, "empty numeric array"),
    ({"positions": {"plate_index": 0}}, "wipe tower positions must be an array"),
    ({"positions": [dict(POSITION, plate_index=-1)]}, "wipe tower plate index must be a nonnegative integer"),
    ({"positions": [dict(POSITION, plate_index=1.0)]}, "wipe tower plate index must be a nonnegative integer"),
    ({"positions": [dict(POSITION, plate_index="0")]}, "wipe tower plate index must be a nonnegative integer"),
    ({"positions": [dict(POSITION, plate_index=2)]}, "wipe tower plate index is absent or duplicated"),
    ({"positions": [POSITION, POSITION]}, "wipe tower plate index is absent or duplicated"),
    ({"positions": [POSITION], "rotation_deg": None}, "expected finite numeric value"),
]


@pytest.mark.parametrize("settings, message", SETTINGS_REFUSALS)
def test_refused_settings(project, settings, message):
    assert refusal(project, settings) == "PrusaSlicer 3: " + message


def set_in(path, value):
    def edit(document):
        *parents, last = path
        node = document
        for key in parents:
            node = node[key]
        node[last] = value
    return edit


def drop(path):
    def edit(document):
        *parents, last = path
        node = document
        for key in parents:
            node = node[key]
        del node[last]
    return edit


CONTAINER = ("config_containers", 0)
MULTI = "requires one native FFF config container; multi-configuration projects are not yet supported"

PROJECT_REFUSALS = [
    ("array", lambda p: p.clear(), [], MULTI),
    ("two containers", lambda p: p["config_containers"].append(mk4s_container()), None, MULTI),
    ("text version", set_in(("project", "version"), "1"), None, "unsupported native project JSON version"),
    ("version 2", set_in(("project", "version"), 2), None, "unsupported native project JSON version"),
    ("upper-case technology", set_in(CONTAINER + ("preset", "hw_config", "technology"), "FFF"), None,
     "only FFF hardware is supported"),
    ("no materials", set_in(CONTAINER + ("preset", "materials"), []), None, "native material presets are missing"),
    ("printer settings not an object", set_in(CONTAINER + ("configuration", "printer_settings"), []), None,
     "native config group is invalid: printer_settings"),
    ("short colours", set_in(CONTAINER + ("configuration", "filament_settings", "filament_colour"), []), None,
     "material arrays differ from native preset slot count"),
]


@pytest.mark.parametrize("edit, replacement, message", [case[1:] for case in PROJECT_REFUSALS],
                         ids=[case[0] for case in PROJECT_REFUSALS])
def test_projects_that_do_not_normalise_are_refused_first(edit, replacement, message):
    project = replacement if replacement is not None else edited(mk4s_project(), edit)
    # The settings would be refused too; the project check comes first.
    assert refusal(project, {"wall_type": "rib"}) == "PrusaSlicer 3: " + message


def test_version_one_as_a_real_passes(project):
    project["project"]["version"] = 1.0
    assert json.loads(patch(project, {}))["project"]["version"] == 1.0


@pytest.mark.parametrize("edit, message", [
    (drop(CONTAINER + ("configuration", "filament_settings", "temperature")),
     "[json.exception.out_of_range.403] key 'temperature' not found"),
    (drop(("project",)), "[json.exception.out_of_range.403] key 'project' not found"),
    (set_in(CONTAINER + ("beds",), [{"wipe_tower": None}, 5]),
     "[json.exception.type_error.304] cannot use at() with number"),
])
def test_library_errors_pass_with_their_own_messages(edit, message):
    # A broken bed is only reached by a rotation without positions.
    assert refusal(edited(mk4s_project(), edit), {"rotation_deg": 5}) == message


@pytest.mark.parametrize("settings, message", [
    ({"positions": []}, None),
    ({"positions": [{"x_mm": 1, "y_mm": 2}]}, "[json.exception.out_of_range.403] key 'plate_index' not found"),
    ({"positions": [POSITION]}, "[json.exception.out_of_range.403] key 'beds' not found"),
])
def test_positions_look_up_the_beds_only_for_a_position(settings, message):
    project = edited(mk4s_project(), drop(CONTAINER + ("beds",)))
    if message is None:
        assert patch(project, settings) == compact(project)
    else:
        assert refusal(project, settings) == message
