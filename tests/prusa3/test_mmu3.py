"""The packaged MK4S with the MMU3: five feeder slots on one tool, composed, selected, patched and merged."""
import json

import pytest

import zorvik_metadata as zm

from .native_projects import edited

TARGET = {"slicer_id": "PrusaSlicer", "application_version": "3.0.0-alpha12"}
MMU3 = {**TARGET, "project_source": "zorvik_native", "machine_uid": "prusa:mk4s-mmu3", "nozzle_uid": "nozzle:0.4mm"}
COLOURS = ["#101010", "#202020", "#303030", "#404040", "#505050"]
# Prusa's presets loaded into the five slots, their native types and colours.
SLOTS = ["Prusament PLA", "Prusament PETG", "Prusament ASA", "Prusa ABS", "Prusament PLA"]
TYPES = ["PLA", "PETG", "ASA", "ABS", "PLA"]
NATIVE = ["#FF8000", "#FF8000", "#FFF2EC", "#FFF2EC", "#FF8000"]


def container_of(project):
    return project["config_containers"][0]


def palette(count, **extra):
    return [{"material_type": TYPES[k], "colour": COLOURS[k], **extra} for k in range(count)]


def test_lists_the_feeder_as_its_own_machine():
    uids = [(s["machine_uid"], s["nozzle_uid"]) for s in zm.list_machines("PrusaSlicer")["sources"]]
    assert ("prusa:mk4s-mmu3", "nozzle:0.4mm") in uids
    options = zm.list_project_options({**TARGET, "machine_uid": "prusa:mk4s-mmu3", "nozzle_uid": "nozzle:0.4mm"})
    assert (options["display_name"], options["default_filament_profile_names"]) == (
        "Original Prusa MK4S MMU3 0.4 nozzle", SLOTS)


def test_the_catalog_configuration_is_one_tool_with_five_slots():
    result = zm.compose_project_settings(MMU3)
    container = container_of(result["project_settings"])
    hw_config = container["preset"]["hw_config"]
    assert (hw_config["model"], hw_config["tool_count"], list(hw_config["tools"])) == ("MK4S", 1, ["0"])
    assert hw_config["tools"]["0"]["feeder"]["model"] == "MMU3"
    assert hw_config["tools"]["0"]["feeder"]["slot_count"] == 5
    configuration = container["configuration"]
    assert configuration["printer_settings"]["single_extruder_multi_material"] is True
    assert {len(values) for values in configuration["filament_settings"].values()} == {5}
    assert configuration["project_settings"]["extruder_colour"] == NATIVE
    assert len(configuration["project_settings"]["wiping_volumes_matrix"]) == 25
    # One tool: the per-tool settings keep one element.
    assert {len(values) for values in configuration["toolprint_settings"].values()} == {1}
    effective = result["effective_settings"]
    assert (effective["nozzle_diameter"], effective["filament_settings_id"]) == ([0.4], SLOTS)
    # With the custom matrix off: the MMU3's purge of 80 times the largest multiplier (100 % of the PETG, ASA
    # and ABS presets) plus the largest ramming of their MMU3 parameters (5 x 42.4194 at 100 %).
    assert effective["prime_volume"] == pytest.approx(80 + 100 * 212.097 * 0.25 / 100)
    assert result["material_source"]["source_profile_names"] == SLOTS


# Four materials are Prusa's PLA, PETG, ASA and ABS, each in the slot that loads it.
@pytest.mark.parametrize("count", [1, 2, 3, 4, 5])
def test_composes_one_to_five_materials_into_the_native_slots(count):
    request = {**MMU3, "source_materials": palette(count)}
    result = zm.compose_project_settings(request)
    configuration = container_of(result["project_settings"])["configuration"]
    expected = COLOURS[:count] + NATIVE[count:]
    assert configuration["project_settings"]["extruder_colour"] == expected
    assert configuration["filament_settings"]["filament_colour"] == expected
    assert result["effective_settings"]["filament_colour"] == expected
    assert result["slot_projection"] == {"output_slot_count": 5, "source_to_output": [0, 1, 2, 3, 4]}
    resolution = zm.resolve_project_materials(request)
    assert (resolution["ready"], resolution["build_plate_uid"]) == (True, "prusa-sheet:satin")
    assert [m["selected_profile_name"] for m in resolution["materials"]] == SLOTS[:count]


# A palette of PLA alone in several colours takes the MMU3 loaded with Prusament PLA in every slot.
@pytest.mark.parametrize("count", [2, 3, 5])
def test_composes_several_colours_of_one_material(count):
    request = {**MMU3, "source_materials": [{"material_type": "PLA", "colour": COLOURS[k]} for k in range(count)]}
    result = zm.compose_project_settings(request)
    configuration = container_of(result["project_settings"])["configuration"]
    assert configuration["filament_settings"]["filament_type"] == ["PLA"] * 5
    assert configuration["filament_settings"]["filament_colour"] == COLOURS[:count] + ["#FF8000"] * (5 - count)
    assert result["material_source"]["source_profile_names"] == ["Prusament PLA"] * 5
    assert [m["selected_profile_name"] for m in zm.resolve_project_materials(request)["materials"]] == (
        ["Prusament PLA"] * count)


def test_a_built_in_slot_swap_moves_the_slots_once_beside_process_overrides():
    request = {**MMU3, "filament_source_slots": [1, 0], "layer_height": 0.15,
               "source_materials": [{"material_type": "PETG", "colour": COLOURS[0]},
                                    {"material_type": "PLA", "colour": COLOURS[1]}]}
    result = zm.compose_project_settings(request)
    container = container_of(result["project_settings"])
    order = [1, 0, 2, 3, 4]
    assert [m["name"] for m in container["preset"]["materials"]] == [SLOTS[k] for k in order]
    assert container["configuration"]["filament_settings"]["filament_type"] == [TYPES[k] for k in order]
    assert container["configuration"]["project_settings"]["extruder_colour"] == COLOURS[:2] + NATIVE[2:]
    assert container["configuration"]["print_settings"]["layer_height"] == 0.15
    assert result["effective_settings"]["filament_settings_id"] == [SLOTS[k] for k in order]


def test_refuses_a_sixth_material():
    with pytest.raises(ValueError, match="^PrusaSlicer 3: selected materials exceed this hardware's native material "
                                         "slots; select an MMU/multi-tool configuration$"):
        zm.compose_project_settings({**MMU3, "filament_colour": COLOURS + ["#606060"]})


def tuned_project():
    """The catalog configuration with five distinct slots, as a user would export it."""
    settings = [{"temperature": 210 + k} for k in range(5)]
    request = {**MMU3, "source_materials": [{**entry, "native_settings": tuning}
                                            for entry, tuning in zip(palette(5), settings)]}
    project = zm.compose_project_settings(request)["project_settings"]

    def distinguish(document):
        container = container_of(document)
        for k, material in enumerate(container["preset"]["materials"]):
            material["id"] = f"slot-{k}"
        tools = container["preset"]["hw_config"]["tools"]
        tools["0.0"] = {"slicer_material": "spool-0", "material_package_instance": "package-0"}
        tools["0.1"] = {"slicer_material": "spool-1", "material_package_instance": "package-1"}
        tools["0.3"] = {"slicer_material": "spool-3"}
    return edited(project, distinguish)


def test_a_slot_swap_moves_every_per_slot_member_of_the_feeder():
    request = {**TARGET, "filament_source_slots": [1, 0, 3],
               "source_materials": [{"material_type": TYPES[k]} for k in (1, 0, 3)]}
    result = zm.compose_project_settings(tuned_project(), request)
    container = container_of(result["project_settings"])
    order = [1, 0, 3, 3, 4]
    assert [m["id"] for m in container["preset"]["materials"]] == [f"slot-{k}" for k in order]
    filament = container["configuration"]["filament_settings"]
    assert filament["temperature"] == [210 + k for k in order]
    assert filament["filament_colour"] == [COLOURS[k] for k in order]
    assert container["configuration"]["project_settings"]["extruder_colour"] == [COLOURS[k] for k in order]
    # Feeder slots carry their spools in their own tool entries; slot 0.2 has none, so none is written.
    tools = container["preset"]["hw_config"]["tools"]
    assert {key: value for key, value in tools.items() if key != "0"} == {
        "0.0": {"slicer_material": "spool-1", "material_package_instance": "package-1"},
        "0.1": {"slicer_material": "spool-0", "material_package_instance": "package-0"},
        "0.3": {"slicer_material": "spool-3"}}
    assert "slicer_material" not in tools["0"]
    assert result["slot_projection"]["output_slot_count"] == 5


def test_wipe_tower_patch_on_the_feeder_project():
    project = zm.compose_project_settings(MMU3)["project_settings"]
    settings = {"enabled": True, "width_mm": 45, "positions": [{"plate_index": 0, "x_mm": 170, "y_mm": 140}]}
    patched = json.loads(zm.patch_wipe_tower(json.dumps(project), json.dumps(settings),
                                             '{"project_format":"prusa3"}'))
    container = container_of(patched)
    assert (container["configuration"]["print_settings"]["wipe_tower"],
            container["configuration"]["print_settings"]["wipe_tower_width"]) == (True, 45.0)
    assert container["beds"][0]["wipe_tower"] == {"rotation_angle": 0.0, "x": 170.0, "y": 140.0}
    assert container["configuration"]["filament_settings"] == container_of(project)["configuration"]["filament_settings"]


def merge_slot(slot_id, index, colour):
    return {"source_slot_id": slot_id, "source_slot_index": index, "slot_name": "Prusament PLA",
            "material_id": "prusament-pla", "preview_color": colour}


def test_merges_two_feeder_projects_into_one_palette():
    def retune(document):
        configuration = container_of(document)["configuration"]
        configuration["filament_settings"]["temperature"][2] = 225
        matrix = configuration["project_settings"]["wiping_volumes_matrix"]
        for k in (0, 1):
            matrix[k * 5 + 2] = matrix[2 * 5 + k] = 70
    other = edited(zm.compose_project_settings(MMU3)["project_settings"], retune)
    sources = [
        {"source_id": "a", "slots": [merge_slot(0, 0, COLOURS[0]), merge_slot(1, 1, COLOURS[1])]},
        {"source_id": "b", "project_settings": other,
         "slots": [merge_slot(0, 0, COLOURS[0]), merge_slot(1, 1, COLOURS[1]), merge_slot(7, 2, COLOURS[2])]},
    ]
    result = zm.compose_project_settings({**MMU3, "merge_sources": sources})
    assert [slot["slot_id"] for slot in result["merged_slots"]] == [0, 1, 7]
    assert result["source_slot_mappings"][1]["slots"][2] == {
        "output_slot_id": 7, "output_slot_index": 2, "source_slot_id": 7, "source_slot_index": 2}
    configuration = container_of(result["project_settings"])["configuration"]
    assert configuration["filament_settings"]["temperature"] == [225, 250, 225, 255, 225]
    assert configuration["project_settings"]["extruder_colour"] == COLOURS[:3] + NATIVE[3:]
    matrix = configuration["project_settings"]["wiping_volumes_matrix"]
    assert [matrix[row * 5:row * 5 + 5] for row in range(5)] == [
        [0, 80, 70, 80, 80], [80, 0, 70, 80, 80], [70, 70, 0, 80, 80],
        [80, 80, 80, 0, 80], [80, 80, 80, 80, 0]]
    assert result["slot_projection"]["output_slot_count"] == 5
    # A single-slot MK4S project is other hardware.
    mk4s = zm.compose_project_settings({**MMU3, "machine_uid": "prusa:mk4s"})["project_settings"]
    with pytest.raises(ValueError, match="^PrusaSlicer 3: merged sources have different physical hardware or printer "
                                         "settings$"):
        zm.compose_project_settings({**MMU3, "merge_sources": [sources[0], {**sources[1], "project_settings": mk4s}]})
