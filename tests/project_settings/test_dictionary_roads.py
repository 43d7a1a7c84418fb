"""The dictionary overloads of compose_project_settings answer exactly as json.loads of their text
overloads on the texts json.dumps writes: same members in the same order, same int and float types,
the sign of a negative zero, on every road and for the odd values a dictionary can hold."""
import json

import pytest

import zorvik_metadata as zm

from exact_values import exactly
from prusa3.test_composition import mk4s_container as prusa_project
from saved_projects import saved_project
from test_merge_sources import two_sources

PALETTE = [{"name": "PLA", "material_type": "PLA", "colour": "#112233"},
           {"name": "ABS", "material_type": "ABS", "colour": "#445566"}]
PRUSA = {"slicer_id": "PrusaSlicer", "application_version": "3.0.0-alpha12"}


def identity(request):
    return {key: request[key] for key in ("slicer_id", "application_version", "machine_uid", "nozzle_uid")}


def built_in(slicer_id, slots):
    _, request, _ = saved_project(slicer_id)
    palette = (PALETTE * slots)[:slots]
    return None, {**identity(request), "project_source": "zorvik_native", "source_materials": palette}


def prusa_built_in():
    source = zm.list_machines(**PRUSA)["sources"][0]
    return None, {**PRUSA, "machine_uid": source["machine_uid"], "nozzle_uid": source["nozzle_uid"],
                  "project_source": "zorvik_native", "source_materials": PALETTE[:1]}


def explicit(slicer_id, slots=4, **members):
    _, request, project = saved_project(slicer_id, slots=slots)
    return project, {**request, "material_mode": "preserve_template", **members}


def keep_hardware(slicer_id, **members):
    _, request, project = saved_project(slicer_id)
    return project, {"slicer_id": slicer_id, "application_version": request["application_version"],
                     "hardware_mode": "preserve_source", "source_materials": PALETTE, **members}


def merged(slicer_id):
    _, request, source, _ = two_sources(slicer_id)
    return source, request


def merged_with_completion(slicer_id):
    # A palette slot that no merge source covers is composed from the built-in presets.
    _, request, source, _ = two_sources(slicer_id)
    palette = [{"name": "PLA %d" % k, "material_type": "PLA", "colour": "#%06X" % (0x111111 * k)} for k in range(7)]
    return source, {**request, "source_materials": palette}


def odd_values(_):
    """Values a dictionary holds that its text spells in another way, or only one way of several."""
    project, request = explicit("BambuStudio")
    project = {**project, "x_int": 5, "x_negative": -7, "x_float": 0.1, "x_whole_float": 2.0,
               "x_negative_zero": -0.0, "x_unsigned": 2**63, "x_huge": 2**64, "x_huge_negative": -2**63 - 1,
               "x_true": True, "x_none": None, "x_nul": "a\x00b", "x_unicode": "π中😀\u2028",
               "x_tuple": (1, "a"), "x_number_keys": {1: "a", 2.5: "b", False: "c"},
               "x_deep": {"d": json.loads("[" * 510 + "]" * 510)}}
    return project, {**request, "wipe_tower_positions": [{"plate_index": 0, "x_mm": -0.0, "y_mm": 5.25}]}


ROADS = {
    "built-in": lambda: built_in("BambuStudio", 2),
    "built-in, 16 slots": lambda: built_in("OrcaSlicer", 16),
    "built-in, PrusaSlicer": prusa_built_in,
    "explicit, 16 slots": lambda: explicit("BambuStudio", 16, filament_colour=["#112233"] * 16),
    "explicit, process settings": lambda: explicit("OrcaSlicer", process_settings={"layer_height": "0.16"}),
    "explicit, PrusaSlicer": lambda: (prusa_project(), {**PRUSA, "layer_height": 0.15}),
    "explicit, kept hardware": lambda: keep_hardware("QIDIStudio", filament_slot_mode="compact"),
    "merge": lambda: merged("BambuStudio"),
    "merge, completed palette": lambda: merged_with_completion("ElegooSlicer"),
    "auto": lambda: keep_hardware("BambuStudio", hardware_mode="auto"),
    "odd values": lambda: odd_values(None),
}


def through_texts(project, request):
    request_text = json.dumps(request, sort_keys=True, allow_nan=False)
    if project is None:
        result = json.loads(zm.compose_project_settings(request_text))
    else:
        result = json.loads(zm.compose_project_settings(json.dumps(project, sort_keys=True), request_text))
    result["project_settings"] = json.loads(result.pop("project_settings_json"))
    return result


@pytest.mark.parametrize("road", ROADS)
def test_dictionary_overloads_answer_as_their_texts(road):
    project, request = ROADS[road]()
    expected = exactly(through_texts(project, request))
    if project is None:
        assert exactly(zm.compose_project_settings(request)) == expected
        assert exactly(zm.compose_project_settings(None, request)) == expected
    else:
        assert exactly(zm.compose_project_settings(project, request)) == expected


def test_odd_values_keep_what_their_text_makes_of_them():
    project, request = odd_values(None)
    settings = zm.compose_project_settings(project, request)["project_settings"]
    assert exactly(settings["x_negative_zero"]) == ("float", 0.0, -1.0)
    assert exactly(settings["x_huge"]) == ("float", 2.0**64, 1.0)
    assert exactly(settings["x_tuple"]) == ("list", [("int", 1), ("str", "a")])
    assert list(settings["x_number_keys"]) == ["1", "2.5", "false"]
    assert settings["wipe_tower_x"] == ["-0"]
