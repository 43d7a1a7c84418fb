"""The wipe tower a composition request places, patched into a saved project of each slicer."""
import json

import pytest

import zorvik_metadata as zm

from saved_projects import TARGET_FILES, saved_project


def compose(slicer, project=None, **members):
    target, request, saved = saved_project(slicer)
    request = {**request, "material_mode": "preserve_template", **members}
    return target, saved, zm.compose_project_settings(project or saved, request)["project_settings"]


def tower_keys(target):
    tower = target["package_dialect"]["wipe_tower"]
    return [tower[key] for key in ("enabled_key", "width_key", "rotation_key", "x_key", "y_key")]


@pytest.mark.parametrize("slicer", list(TARGET_FILES))
def test_patches_the_prime_tower_under_the_slicers_keys(slicer):
    target, saved, composed = compose(slicer, enable_prime_tower="0", prime_tower_width="3.5e1",
                                      wipe_tower_rotation_angle="-0", wipe_tower_x=["165.0"], wipe_tower_y=["216"])
    enabled, width, rotation, x, y = tower_keys(target)
    assert [composed[k] for k in (enabled, width, rotation, x, y)] == ["0", "35", "-0", ["165"], ["216"]]
    # Each patch appends the keys it wrote, in byte order, to the process entry.
    assert composed["different_settings_to_system"][0] == ";".join(
        ["layer_height", "wall_loops", *sorted([enabled, width, rotation]), x, y])
    defaults = target["package_dialect"]["wipe_tower_placement"]["native_defaults"]
    assert {key: composed[key] for key in defaults} == {**defaults, **{k: v for k, v in saved.items() if k in defaults},
                                                        rotation: "-0"}


@pytest.mark.parametrize("members, changed, recorded", [
    ({"wipe_tower_x": ["165"], "wipe_tower_y": ["216"]}, {}, []),
    ({"wipe_tower_x": ["165"], "wipe_tower_y": ["-0.0"]}, {"wipe_tower_y": ["-0"]}, ["wipe_tower_x", "wipe_tower_y"]),
    ({"wipe_tower_rotation_angle": "90.50"}, {"wipe_tower_rotation_angle": "90.5"}, ["wipe_tower_rotation_angle"]),
    # The prime patch records what it writes, also a text that stays the same.
    ({"prime_tower_width": "35"}, {}, ["prime_tower_width"]),
])
def test_changes_and_records_only_what_the_request_patches(members, changed, recorded):
    _, _, composed = compose("BambuStudio", **members)
    assert {key: composed[key] for key in ("wipe_tower_x", "wipe_tower_y", "wipe_tower_rotation_angle")} == {
        "wipe_tower_x": ["165"], "wipe_tower_y": ["216"], "wipe_tower_rotation_angle": "0", **changed}
    assert composed["different_settings_to_system"][0] == ";".join(["layer_height", "wall_loops", *recorded])


def test_a_project_without_coordinates_takes_one_pair():
    saved = saved_project("OrcaSlicer")[2]
    bare = {key: value for key, value in saved.items() if key not in ("wipe_tower_x", "wipe_tower_y")}
    _, _, composed = compose("OrcaSlicer", project=bare, wipe_tower_x=["-0"], wipe_tower_y=["12.50"])
    assert (composed["wipe_tower_x"], composed["wipe_tower_y"]) == (["-0"], ["12.5"])


COUNT = "request wipe tower coordinate count must match existing plates"


@pytest.mark.parametrize("members, message", [
    ({"enable_prime_tower": "true"}, "request.enable_prime_tower must be exactly 0 or 1"),
    ({"enable_prime_tower": True}, "request.enable_prime_tower must be text"),
    ({"prime_tower_width": "0"}, "request.prime_tower_width must be finite and positive"),
    ({"prime_tower_width": "-0"}, "request.prime_tower_width must be finite and positive"),
    ({"prime_tower_width": "wide"}, "request.prime_tower_width must be a finite numeric string"),
    ({"wipe_tower_rotation_angle": 90}, "request.wipe_tower_rotation_angle must be text"),
    ({"wipe_tower_x": ["1"]}, "request wipe_tower_x and wipe_tower_y must be provided together"),
    ({"wipe_tower_x": [""], "wipe_tower_y": ["1"]}, "request.wipe_tower_x must be a finite numeric string"),
    ({"wipe_tower_x": "1", "wipe_tower_y": ["1"]}, "request.wipe_tower_x must be an array"),
    ({"wipe_tower_x": ["1"], "wipe_tower_y": [1]}, "request.wipe_tower_y must contain text values"),
    ({"wipe_tower_x": ["1", "2"], "wipe_tower_y": ["1"]}, "request wipe tower x/y coordinate counts differ"),
    ({"wipe_tower_x": ["1", "2"], "wipe_tower_y": ["1", "2"]}, COUNT),
    ({"wipe_tower_y": ["1"], "wipe_tower_positions": []},
     "request cannot combine wipe_tower_positions with wipe_tower_x/y"),
    ({"wipe_tower_positions": {}}, "request.wipe_tower_positions must be an array"),
    ({"wipe_tower_positions": [7]}, "wipe tower request: wipe tower position must be an object"),
    ({"wipe_tower_positions": [{"plate_index": 1.0, "x_mm": 1, "y_mm": 1}]},
     "wipe tower request: wipe tower plate_index must be a nonnegative integer"),
    ({"wipe_tower_positions": [{"plate_index": 1, "x_mm": 1, "y_mm": 1}]},
     "wipe tower request: wipe tower plate_index 1 has no existing coordinate slot"),
])
def test_refuses_bad_wipe_tower_requests(members, message):
    with pytest.raises(ValueError) as refused:
        compose("BambuStudio", **members)
    assert str(refused.value) == message


def test_refuses_inconsistent_project_coordinates_without_a_tower_request():
    saved = saved_project("QIDIStudio")[2]
    with pytest.raises(ValueError, match="^wipe tower x/y coordinate plate counts differ$"):
        compose("QIDIStudio", project={**saved, "wipe_tower_y": ["1", "2"]})


@pytest.mark.parametrize("position, outcome", [
    ('{"plate_index": 0, "x_mm": 5, "y_mm": -0}', (["5"], ["-0"])),
    ('{"plate_index": -0, "x_mm": 5, "y_mm": 1}', "wipe tower request: wipe tower plate_index must be a nonnegative integer"),
])
def test_built_in_road_keeps_a_negative_zero_of_the_request_text(position, outcome):
    # The built-in road serialises the request again before the core reads it.
    request = {"project_source": "zorvik_native", "slicer_id": "BambuStudio", "application_version": "02.08.02.61",
               "machine_uid": "bambu:x1c", "nozzle_uid": "nozzle:0.4mm", "build_plate_uid": "build_plate:textured_pei",
               "source_materials": [{"material_type": "PLA", "colour": "#FFFFFF", "name": "White"}]}
    text = json.dumps(request)[:-1] + ', "wipe_tower_positions": [' + position + "]}"
    if isinstance(outcome, str):
        with pytest.raises(ValueError) as refused:
            zm.compose_project_settings(text)
        assert str(refused.value) == outcome
    else:
        composed = json.loads(json.loads(zm.compose_project_settings(text))["project_settings_json"])
        assert (composed["wipe_tower_x"], composed["wipe_tower_y"]) == outcome
