"""Every composition road, for every target that is not PrusaSlicer, yields a project with the
shape a save of that slicer holds: each per-slot array, the flush vector and matrix, the preset
groups and the difference list sized for the output slots, no input key lost, and slots that read
back as the palette."""
import json

import pytest

import zorvik_metadata as zm

from saved_projects import TARGET_FILES, array_rules, saved_project
from test_merge_sources import two_sources

PALETTE = [{"name": "PLA", "material_type": "PLA", "colour": "#112233"},
           {"name": "PETG", "material_type": "PETG", "colour": "#445566"}]
GROUPS = ["0.20mm Standard", "parent 0", "parent 1", "parent 2", "parent 3", "machine parent"]


def target_binding(base, **members):
    return {**base, "material_mode": "preserve_template", **members}


def native(base, uids, **members):
    return {**base, "material_mode": "target_native_preset", "material_uids": uids, **members}


def keep_hardware(base, **members):
    return {"slicer_id": base["slicer_id"], "application_version": base["application_version"],
            "hardware_mode": "preserve_source", "source_materials": PALETTE, **members}


COMPACT = {"filament_slot_mode": "compact", "filament_colour": ["#000000", "#FFFFFF"], "default_filament_source_slot": 1}
ROADS = {
    "bound, slots kept": lambda base: target_binding(base),
    "bound, compact": lambda base: target_binding(base, **COMPACT),
    "bound, explicit source slot": lambda base: target_binding(
        base, filament_colour=["#000000", "#FFFFFF"], filament_source_slots=[None, 3]),
    "native presets, slots kept": lambda base: native(base, ["material:pla", "material:petg"] * 2),
    "native presets, compact": lambda base: native(base, ["material:pla", "material:petg"], **COMPACT),
    "source hardware, compact": lambda base: keep_hardware(base, filament_slot_mode="compact"),
    "source hardware, compact [2, 1]": lambda base: keep_hardware(
        base, filament_slot_mode="compact", filament_source_slots=[2, 1]),
    "source hardware, preserve [2, 1]": lambda base: keep_hardware(
        base, filament_slot_mode="preserve", filament_source_slots=[2, 1]),
    "source hardware, auto": lambda base: keep_hardware(base),
    "source hardware, added slots": lambda base: keep_hardware(
        base, filament_slot_mode="compact", source_materials=PALETTE * 3),
    "source settings kept, compact": lambda base: keep_hardware(
        base, filament_slot_mode="compact", preserve_source_material_settings=True),
    "source settings kept, preserve": lambda base: keep_hardware(
        base, filament_slot_mode="preserve", preserve_source_material_settings=True),
    "auto, compact": lambda base: keep_hardware(base, hardware_mode="auto"),
    "auto, preserve": lambda base: keep_hardware(base, hardware_mode="auto", filament_slot_mode="preserve"),
}


def model_settings(slots):
    """A model settings member with one part per slot, named after it."""
    parts = "".join(f'<part id="{k + 1}" subtype="normal_part"><metadata key="name" value="Part {k}"/>'
                    f'<metadata key="extruder" value="{k + 1}"/></part>' for k in range(slots))
    return f'<?xml version="1.0" encoding="UTF-8"?>\n<config><object id="1">{parts}</object></config>\n'


def check_saved_shape(target, project, composed):
    """The invariants of a save of the target, for the composed project's slot count."""
    n = len(composed["filament_settings_id"])
    for rule in array_rules(target):
        for key in rule["keys"]:
            if rule.get("merged_only") or not isinstance(composed.get(key), list):
                continue
            if rule["selection"] == "matrix":
                defaults = target["package_dialect"]["flush_volume_defaults"]
                blocks = len(composed["nozzle_diameter"]) if defaults["matrix_per_nozzle"] else 1
                assert len(composed[key]) == blocks * n * n, key
            else:
                assert len(composed[key]) == rule["group_size"] * n, key
    assert len(composed["flush_volumes_vector"]) == 2 * n
    snapshot = target["package_dialect"]["filament_snapshot"]
    assert len(composed[snapshot["difference_list_key"]]) == (
        snapshot["filament_slot_offset"] + n + snapshot["trailing_entry_count"])
    if "inherits_group" in project:
        assert len(composed["inherits_group"]) == n + 2
    assert len(composed["filament_colour"]) == n
    assert len(composed.get("filament_multi_colour", composed["filament_colour"])) == n
    assert set(project) <= set(composed)
    # The composed project reads back as a source with the composed slots.
    request = json.dumps({"slicer_id": target["target_contract"]["slicer_id"], "application_version": ""})
    slots = json.loads(zm.extract_source_material_slots(json.dumps(composed), model_settings(n), request))
    assert [(s["slot_id"], s["slot_name"], s["preview_color"], s["material_id"]) for s in slots] == [
        (k, f"Part {k}", composed["filament_colour"][k].upper(),
         composed.get("filament_ids", composed["filament_settings_id"])[k]) for k in range(n)]


@pytest.mark.parametrize("road", ROADS)
@pytest.mark.parametrize("slicer_id", sorted(TARGET_FILES))
def test_every_road_composes_a_saved_shape(slicer_id, road):
    target, base, project = saved_project(slicer_id)
    project["inherits_group"] = list(GROUPS)
    composed = zm.compose_project_settings(project, ROADS[road](base))["project_settings"]
    check_saved_shape(target, project, composed)


@pytest.mark.parametrize("slicer_id", sorted(TARGET_FILES))
@pytest.mark.parametrize("hardware_mode", ["target_binding", "preserve_source"])
def test_merged_sources_compose_a_saved_shape(slicer_id, hardware_mode):
    target, request, base, other = two_sources(slicer_id)
    base["inherits_group"] = list(GROUPS)
    other["inherits_group"] = ["other process"] + [f"other parent {k}" for k in range(4)] + ["other machine"]
    if hardware_mode == "preserve_source":
        request = keep_hardware(request, merge_sources=request["merge_sources"])
        del request["source_materials"]
    composed = zm.compose_project_settings(base, request)["project_settings"]
    check_saved_shape(target, base, composed)
    # Slots 0-3 are the base's, slots 4 and 5 slots 0 and 2 of the other project.
    assert composed["inherits_group"] == GROUPS[:5] + ["other parent 0", "other parent 2", GROUPS[5]]


@pytest.mark.parametrize("slicer_id", sorted(set(TARGET_FILES) - {"FlashStudio"}))
def test_built_in_road_composes_a_saved_shape(slicer_id):
    target, base, _ = saved_project(slicer_id)
    request = {key: base[key] for key in ("slicer_id", "application_version", "machine_uid", "nozzle_uid")}
    palette = [{"material_type": kind, "colour": colour}
               for kind, colour in (("PLA", "#FF0000"), ("PETG", "#00FF00"), ("PLA", "#0000FF"))]
    composed = zm.compose_project_settings({**request, "project_source": "zorvik_native",
                                            "source_materials": palette})["project_settings"]
    check_saved_shape(target, {}, composed)


@pytest.mark.parametrize("slicer_id, key", [
    ("BambuStudio", "long_retractions_when_ec"), ("BambuStudio", "volumetric_speed_coefficients"),
    ("OrcaSlicer", "activate_chamber_temp_control"), ("ElegooSlicer", "idle_temperature"),
    ("QIDIStudio", "dont_slow_down_outer_wall"), ("SnapmakerOrca", "chamber_temperature"),
])
@pytest.mark.parametrize("keep_settings", [False, True])
def test_slot_keys_of_the_target_rules_follow_the_selected_slots(slicer_id, key, keep_settings):
    target, base, project = saved_project(slicer_id)
    project[key] = ["a", "b", "c", "d"]
    request = keep_hardware(base, filament_slot_mode="compact", filament_source_slots=[2, 1],
                            preserve_source_material_settings=keep_settings)
    composed = zm.compose_project_settings(project, request)["project_settings"]
    assert composed[key] == ["c", "b"]
    if "filament_self_index" in project:
        assert composed["filament_self_index"] == ["1", "2"]


def test_source_slots_kept_by_flashstudio_get_their_native_fields():
    _, base, project = saved_project("FlashStudio")
    request = keep_hardware(base, filament_slot_mode="preserve")
    composed = zm.compose_project_settings(project, request)["project_settings"]
    assert composed["filament_self_index"] == ["1", "2", "3", "4"]
    for key, value in (("filament_colour_type", "1"), ("filament_map", "1"), ("filament_printable", "3"),
                       ("filament_extruder_variant", "Direct Drive Standard")):
        assert composed[key] == [value] * 4, key


@pytest.mark.parametrize("members, groups", [
    (COMPACT, [GROUPS[0], GROUPS[2], GROUPS[2], GROUPS[5]]),
    ({"filament_colour": ["#000000", "#FFFFFF"], "filament_source_slots": [None, 3]},
     [GROUPS[0], GROUPS[1], GROUPS[4], GROUPS[3], GROUPS[4], GROUPS[5]]),
])
def test_bound_slots_take_the_preset_group_of_their_identity(bambu, members, groups):
    base, project = bambu
    composed = zm.compose_project_settings({**project, "inherits_group": list(GROUPS)},
                                           target_binding(base, **members))["project_settings"]
    assert composed["inherits_group"] == groups
