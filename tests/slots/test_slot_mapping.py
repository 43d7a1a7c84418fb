"""Output slots mapped from source slots: a compact palette, explicit source slots, the slot arrays
and difference list that follow them, cut retraction, and the refusals of a slot plan."""
import re
from pathlib import Path

import pytest

import zorvik_metadata as zm

from saved_projects import TARGET_FILES, load_target, saved_project

CUT_FILAMENT_KEYS = ["filament_long_retractions_when_cut", "filament_retraction_distances_when_cut"]
CUT_MACHINE_KEYS = ["long_retractions_when_cut", "retraction_distances_when_cut"]
# Output slot 0 takes the default source slot 2 (its entry travels with its values), slot 1 takes
# the material of source slot 3, whose entry is empty; both get the request colour and cut keys.
COMPACT_SLOT_ENTRIES = [
    "filament_colour;filament_long_retractions_when_cut;filament_max_volumetric_speed;"
    "filament_retraction_distances_when_cut;pressure_advance",
    "filament_colour;filament_long_retractions_when_cut;filament_retraction_distances_when_cut",
]
COMPACT_MACHINE_ENTRY = "default_filament_profile;long_retractions_when_cut;printable_height;retraction_distances_when_cut"


def rule_keys(target):
    return {key: rule for rule in target["package_dialect"]["filament_snapshot"]["array_rules"] for key in rule["keys"]}


def compact_request(request, **members):
    return {**request, "material_mode": "preserve_template", "filament_slot_mode": "compact",
            "filament_colour": ["#111111", "#222222"], "default_filament_source_slot": 2, **members}


@pytest.mark.parametrize("slicer_id", sorted(TARGET_FILES))
def test_compact_palette_takes_default_and_explicit_source_slots(slicer_id):
    target, request, project = saved_project(slicer_id)
    composed = zm.compose_project_settings(project, compact_request(
        request, filament_source_slots=[None, 3], disable_cut_retraction=True))["project_settings"]

    rules = rule_keys(target)
    for key, rule in rules.items():
        if key not in project:
            continue
        width = {"matrix": 2, "group": rule["group_size"], "slot_index": rule["group_size"]}.get(rule["selection"], 1)
        assert len(composed[key]) == 2 * width, key
    ids = project["filament_settings_id"]
    assert composed["filament_settings_id"] == [ids[2], ids[3]]
    assert composed["nozzle_temperature"] == [project["nozzle_temperature"][2], project["nozzle_temperature"][3]]
    assert composed["flush_volumes_matrix"] == ["0", "280", "280", "0"]
    if "filament_map" in project:  # a default selection ignores the explicit slot
        assert composed["filament_map"] == [project["filament_map"][2]] * 2
    if "filament_self_index" in project:
        assert composed["filament_self_index"] == ["1", "2"]
    assert composed["filament_colour"] == ["#111111", "#222222"]
    assert composed["default_filament_profile"] == [ids[3]]
    for key in CUT_FILAMENT_KEYS:
        assert composed[key] == ["nil", "nil"]
    for key in CUT_MACHINE_KEYS:
        assert composed[key] == ["0"] * len(project[key])

    changed = {key for key in rules if key in project and composed[key] != project[key]}
    process = ";".join(sorted(changed | {"layer_height", "wall_loops"}))
    assert composed["different_settings_to_system"] == [process, *COMPACT_SLOT_ENTRIES, COMPACT_MACHINE_ENTRY]
    assert set(project) <= set(composed)


@pytest.mark.parametrize("slicer_id", sorted(TARGET_FILES))
def test_preserve_mode_remaps_only_the_named_slot(slicer_id):
    target, request, project = saved_project(slicer_id)
    composed = zm.compose_project_settings(project, {
        **request, "material_mode": "preserve_template", "filament_colour": ["#F2F2F2", "#1F4E9C", "#000000"],
        "filament_source_slots": [None, 2, None]})["project_settings"]

    for key, rule in rule_keys(target).items():
        if key not in project or rule["selection"] == "matrix":
            continue
        values, width = project[key], len(project[key]) // 4
        expected = values[:width] + (values[2 * width:3 * width] if rule["material_source_override"]
                                     else values[width:2 * width]) + values[2 * width:]
        if key == "filament_colour":
            expected = ["#F2F2F2", "#1F4E9C", "#000000", values[3]]
        assert composed[key] == expected, key
    # Slot 1 carries the entry of source slot 2 and a colour unlike its new material's; slot 2 a
    # colour unlike its own; slot 0's colour is its own.
    assert composed["different_settings_to_system"][1:] == [
        "filament_flow_ratio;nozzle_temperature",
        "filament_colour;filament_max_volumetric_speed;pressure_advance",
        "filament_colour;filament_max_volumetric_speed;pressure_advance",
        "",
        "printable_height",
    ]
    assert composed["default_filament_profile"] == [project["filament_settings_id"][2]]


# Targets whose rules number each slot's extruder variants.
VARIANT_TARGETS = {"BambuStudio", "OrcaSlicer", "FlashStudio"}


@pytest.mark.parametrize("slicer_id", sorted(TARGET_FILES))
def test_keys_of_another_slicers_save_follow_the_output_slots(slicer_id):
    target, request, project = saved_project(slicer_id)
    # A BambuStudio 02.x save: two extruder variants per slot in the temperature and retraction keys.
    for key in ("nozzle_temperature", "retraction_distances_when_ec", "override_process_overhang_speed"):
        project[key] = [f"{key}#{slot}.{variant}" for slot in range(4) for variant in range(2)]
    project["filament_self_index"] = [str(slot + 1) for slot in range(4) for _ in range(2)]
    composed = zm.compose_project_settings(project, compact_request(request, filament_source_slots=[3, None]))[
        "project_settings"]
    named = rule_keys(target)
    variants = 2 if slicer_id in VARIANT_TARGETS else 1
    for key in ("nozzle_temperature", "retraction_distances_when_ec", "override_process_overhang_speed"):
        # Output slot 1 has no named source: a key of one value per slot takes the default slot 2, a
        # group per slot under the rules keeps its own slot's group.
        slots = [3, 1] if key in named and variants == 2 else [3, 2]
        assert composed[key] == [f"{key}#{slot}.{variant}" for slot in slots for variant in range(variants)], key
    assert composed["filament_self_index"] == [str(slot + 1) for slot in range(2) for _ in range(variants)]


@pytest.mark.parametrize("members", [{}, {"filament_source_slots": [3, None]}])
def test_a_filament_list_of_its_own_length_is_kept(members):
    # BambuStudio saves hold 3 AMS drying limitations for 2 slots, or one per slot.
    _, request, project = saved_project("BambuStudio")
    project["filament_dev_ams_drying_ams_limitations"] = ["1", "2", "3"]
    composed = zm.compose_project_settings(project, compact_request(request, **members))["project_settings"]
    assert composed["filament_dev_ams_drying_ams_limitations"] == ["1", "2", "3"]
    assert len(composed["filament_settings_id"]) == 2


@pytest.mark.parametrize("slicer_id", sorted(TARGET_FILES))
def test_native_presets_fill_a_compact_palette(slicer_id):
    target, request, project = saved_project(slicer_id)
    composed = zm.compose_project_settings(project, compact_request(
        request, material_mode="target_native_preset", material_uid="material:petg",
        default_filament_source_slot=1))["project_settings"]
    binding = next(entry for entry in target["material_bindings"]
                   if (entry["material_uid"], entry["machine_uid"], entry["nozzle_uid"])
                   == ("material:petg", request["machine_uid"], request["nozzle_uid"]))
    assert composed["filament_settings_id"] == [binding["native_profile_id"]] * 2
    assert composed["filament_self_index"] == ["1", "2"]
    assert composed["different_settings_to_system"][1:] == [
        "filament_colour", "filament_colour", "default_filament_profile;printable_height"]


DROP = object()  # a member the request leaves out


def assert_refused(bambu, members, project_change, message):
    request, project = bambu
    full = {key: value for key, value in compact_request(request, **members).items() if value is not DROP}
    with pytest.raises(ValueError, match="^" + re.escape(message) + "$"):
        zm.compose_project_settings({**project, **project_change}, full)


@pytest.mark.parametrize("members, project_change, message", [
    ({"filament_slot_mode": "merge"}, {}, "request.filament_slot_mode must be preserve or compact"),
    ({"filament_colour": DROP}, {}, "compact request.filament_colour must contain at least one slot"),
    ({"filament_colour": "#111111"}, {}, "request.filament_colour must be an array"),
    ({"default_filament_source_slot": DROP}, {},
     "compact request is missing required field 'default_filament_source_slot'"),
    ({"default_filament_source_slot": 4}, {},
     "request.default_filament_source_slot must be an unsigned source slot less than the source filament count"),
    ({"default_filament_source_slot": None}, {},
     "request.default_filament_source_slot must be an unsigned source slot less than the source filament count"),
    ({"filament_source_slots": [0]}, {},
     "request.filament_source_slots must match the nonempty filament_colour slots"),
    ({"filament_source_slots": [0, -1]}, {},
     "request.filament_source_slots[1] must be an unsigned source slot less than the source filament count"),
    ({"filament_slot_mode": "preserve", "disable_cut_retraction": True}, {},
     "request.disable_cut_retraction requires compact filament_slot_mode"),
    ({"filament_colour": ["#1"] * 257}, {}, "request.filament_colour must not hold more than 256 slots"),
    ({}, {"nozzle_temperature": ["200", "210", "220"]},
     "project.nozzle_temperature does not match its declared filament array shape"),
    ({}, {"flush_volumes_matrix": ["0"] * 15}, "project.flush_volumes_matrix does not match its declared filament matrix shape"),
    ({}, {"different_settings_to_system": ["a", "b", "c"]},
     "filament snapshot difference-list entry count does not match the source slot layout"),
    ({"material_mode": "target_native_preset", "material_uids": ["material:pla"] * 3}, {},
     "request.material_uids must match the final logical slot count 2"),
])
def test_refuses_slot_plans_that_do_not_fit_the_project(bambu, members, project_change, message):
    assert_refused(bambu, members, project_change, message)


def test_refuses_rules_that_select_no_material_identity(crafted_data):
    packaged = Path(zm.__file__).parent / "zorvik_metadata_data" / "translations"
    target = load_target("OrcaSlicer")
    for rule in target["package_dialect"]["filament_snapshot"]["array_rules"]:
        rule["keys"] = [key for key in rule["keys"] if key != "filament_settings_id"]
    _, request, project = saved_project("OrcaSlicer")
    records = crafted_data({
        "translations/canonical.json": (packaged / "canonical.json").read_text(encoding="utf-8"),
        "translations/supported-targets.json": (packaged / "supported-targets.json").read_text(encoding="utf-8"),
        "translations/targets/" + TARGET_FILES["OrcaSlicer"]: target,
    }, [("compose_project_settings", project, compact_request(request))])
    assert records == [{"error": "ValueError", "message":
                        "target data OrcaSlicer 2.4.2 has no filament array rule that selects filament_settings_id"}]


@pytest.mark.parametrize("members, project_change, message", [
    ({"filament_slot_mode": "merge", "default_filament_source_slot": 9},
     {}, "request.filament_slot_mode must be preserve or compact"),
    ({"filament_colour": DROP, "disable_cut_retraction": "yes"},
     {}, "compact request.filament_colour must contain at least one slot"),
    ({"default_filament_source_slot": 9, "filament_source_slots": [9, 9]},
     {}, "request.default_filament_source_slot must be an unsigned source slot less than the source filament count"),
    ({"filament_source_slots": [9], "disable_cut_retraction": "yes"},
     {}, "request.filament_source_slots must match the nonempty filament_colour slots"),
    ({"filament_slot_mode": "merge"}, {"filament_type": ["PLA"]},
     "project.filament_type slots must match filament_settings_id"),
    ({"filament_slot_mode": "merge", "material_mode": "target_native_preset", "material_uids": ["material:pla"]},
     {}, "request.filament_slot_mode must be preserve or compact"),
    ({"material_mode": "target_native_preset", "material_uids": ["material:pla"]},
     {"nozzle_temperature": ["200"]}, "request.material_uids must match the final logical slot count 2"),
])
def test_the_earlier_slot_check_wins(bambu, members, project_change, message):
    assert_refused(bambu, members, project_change, message)
