"""A number the layout promises is never null: a non-finite source text is no number, so the reader's
fallback applies, and a computed value that overflows is refused."""
import json

import pytest
import zorvik_metadata as zm

from conftest import layout, request
from template_members import prusa_project


@pytest.mark.parametrize("member, text, field, fallback", [
    ("wipe_tower_x", "inf", "tower_x", 15.0),
    ("wipe_tower_x", "-infinity", "tower_x", 15.0),
    ("wipe_tower_y", "nan", "tower_y", 220.0),
    ("layer_height", "nan", "layer_height", 0.08),
    ("layer_height", "inf", "layer_height", 0.08),
    ("prime_tower_width", "inf", "tower_width", 35.0),
    ("prime_tower_width", ["nan"], "tower_width", 35.0),
    ("wipe_tower_rotation_angle", " NAN ", "tower_rotation", 0.0),
    ("initial_layer_print_height", "inf", "initial_layer_height", None),
    ("nozzle_diameter", ["0.4", "inf"], "nozzle_diameters", [0.4, 0.0]),
    ("printable_area", ["0x0", "infx5", "1x1"], "printable_area", [[0.0, 0.0], [1.0, 1.0]]),
])
def test_a_non_finite_source_text_is_no_number(member, text, field, fallback):
    assert layout({member: text})[field] == fallback


def prusa(edit):
    project = prusa_project()
    edit(project["config_containers"][0]["configuration"])
    return json.dumps(project)


def set_values(group, **values):
    return lambda configuration: configuration[group].update(values)


@pytest.mark.parametrize("project, message", [
    (json.dumps({"filament_change_length": ["1e300"], "filament_diameter": ["1e300"]}),
     "computed filament change volume is not a finite number"),
    (prusa(set_values("print_settings", layer_height=1e300, first_layer_height={"value": 1e300, "is_percent": True})),
     "PrusaSlicer 3: computed first layer height is not a finite number"),
    (prusa(set_values("filament_settings", filament_minimal_purge_on_wipe_tower=[1e308], filament_multitool_ramming=[True],
                      filament_multitool_ramming_volume=[1e308])),
     "PrusaSlicer 3: computed prime volume is not a finite number"),
])
def test_a_computed_value_that_overflows_is_refused(project, message):
    slicer = "PrusaSlicer" if "config_containers" in project else "OrcaSlicer"
    with pytest.raises(RuntimeError) as caught:
        zm.read_project_layout(project, request(slicer))
    assert str(caught.value) == message


@pytest.mark.parametrize("edit, prime_volume, first_layer", [
    (lambda configuration: None, 15.0, 0.2),
    (set_values("print_settings", layer_height=200, first_layer_height={"value": 1e300, "is_percent": True}),
     15.0, 2e300),
])
def test_large_finite_values_compose(edit, prime_volume, first_layer):
    result = json.loads(zm.read_project_layout(prusa(edit), request("PrusaSlicer")))
    assert (result["purge_volume"], result["initial_layer_height"]) == (prime_volume, first_layer)
