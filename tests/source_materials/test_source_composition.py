"""Source projects of every slicer family composed into every target that keeps their hardware."""
import pytest
import zorvik_metadata as zm

import project_fixtures as fx

TARGETS = {
    "BambuStudio": "02.08.02.61", "OrcaSlicer": "2.4.2", "QIDIStudio": "02.07.02.60", "ElegooSlicer": "1.5.3.5",
    "AnycubicSlicerNext": "2.0.0.3", "FlashStudio": "1.7.18", "SnapmakerOrca": "2.4.0",
}
# Source slot of each material type in every fixture.
SOURCE_SLOT = {kind: slot for slot, kind in enumerate(fx.SOURCE_TYPES)}
# Written by the composition itself rather than taken from a source slot.
REWRITTEN = {"filament_long_retractions_when_cut", "filament_retraction_distances_when_cut", "filament_diameter",
             "filament_colour_type", "filament_extruder_variant", "filament_map", "filament_printable",
             "filament_self_index"}


def compose(project, slicer, **request):
    request = {"slicer_id": slicer, "application_version": TARGETS[slicer], **request}
    return zm.compose_project_settings(project, request)


# (request members, palette types, output slot count, source slot of each output slot)
LAYOUTS = [
    ({"filament_slot_mode": "compact"}, ["PLA", "ABS"], 2, [0, 2]),
    ({"filament_slot_mode": "compact", "filament_source_slots": [2, 0]}, ["ABS", "PLA"], 2, [2, 0]),
    ({"filament_slot_mode": "preserve"}, ["PETG", "PLA"], 4, [1, 0, 2, 3]),
    ({"filament_slot_mode": "auto"}, ["TPU", "PLA", "PETG"], 3, [3, 0, 1]),
    ({}, ["PLA", "PETG", "ABS", "TPU"], 4, [0, 1, 2, 3]),
    ({"filament_slot_mode": "compact"}, ["PLA", "PETG", "ABS", "TPU", "PLA", "PETG"], 6, [0, 1, 2, 3, 0, 1]),
]


def check_slot_layout(settings, source, slicer, count, selection, palette, compact):
    assert settings["filament_settings_id"] == [fx.SOURCE_PRESETS[slot] for slot in selection]
    assert settings["filament_type"] == [fx.SOURCE_TYPES[slot] for slot in selection]
    colours = [entry["colour"] for entry in palette] + source["filament_colour"][len(palette):count]
    assert settings["filament_colour"] == colours
    assert settings["filament_multi_colour"] == colours
    per_extruder_width = 1 if slicer == "OrcaSlicer" and compact and count <= fx.SLOTS else 2
    for key in fx.SLOT_KEYS:
        if key not in source or key in REWRITTEN:
            continue
        if len(source[key]) == fx.SLOTS:
            assert settings[key] == [f"{key}#{slot}" for slot in selection], key
        else:
            entries = range(per_extruder_width)
            assert settings[key] == [f"{key}#{slot}.{entry}" for slot in selection for entry in entries], key
    blocks = len(settings["nozzle_diameter"]) if slicer == "BambuStudio" else 1
    assert len(settings["flush_volumes_vector"]) == 2 * count
    assert len(settings["flush_volumes_matrix"]) == blocks * count * count
    if count <= fx.SLOTS:
        vector, matrix = source["flush_volumes_vector"], source["flush_volumes_matrix"]
        assert settings["flush_volumes_vector"] == [vector[2 * slot + entry] for slot in selection for entry in range(2)]
        if slicer != "FlashStudio":
            assert settings["flush_volumes_matrix"] == [matrix[fx.SLOTS * row + column] if row != column else "0"
                                                        for row in selection for column in selection] * blocks
    if "inherits_group" in source:
        assert settings["inherits_group"] == ([source["inherits_group"][0]]
                                              + [fx.SOURCE_PRESETS[slot] for slot in selection]
                                              + [source["inherits_group"][-1]])
    differences = settings["different_settings_to_system"]
    assert len(differences) == count + 2
    if "different_settings_to_system" in source:
        for index, slot in enumerate(selection):
            assert source["different_settings_to_system"][1 + slot] in differences[1 + index].split(";")
    assert settings["enable_prime_tower"] == "1"


@pytest.mark.parametrize("slicer", TARGETS)
@pytest.mark.parametrize("family", fx.FAMILIES)
def test_preserve_source_carries_every_slot_member(family, slicer):
    source = fx.source_project(family)
    for members, types, count, selection in LAYOUTS:
        palette = fx.palette(types)
        result = compose(source, slicer, hardware_mode="preserve_source", source_materials=palette, **members)
        assert result["effective_settings"]["hardware_mode"] == "preserve_source"
        compact = count != fx.SLOTS or members.get("filament_slot_mode") != "preserve"
        check_slot_layout(result["project_settings"], source, slicer, count, selection, palette, compact)


def test_compact_selection_moves_the_flush_matrix():
    source = fx.source_project("bambu")
    palette = fx.palette(["ABS", "PLA"])
    settings = compose(source, "OrcaSlicer", hardware_mode="preserve_source", source_materials=palette,
                       filament_slot_mode="compact", filament_source_slots=[2, 0])["project_settings"]
    matrix = source["flush_volumes_matrix"]
    assert settings["flush_volumes_matrix"] == [matrix[10], matrix[8], matrix[2], matrix[0]]
    assert settings["flush_volumes_vector"] == ["120", "121", "100", "101"]


def test_added_slots_take_flush_volumes_from_the_defaults():
    source = fx.source_project("orca")
    settings = compose(source, "OrcaSlicer", hardware_mode="preserve_source",
                       source_materials=fx.palette(["PLA"] * 5), filament_slot_mode="compact")["project_settings"]
    assert settings["flush_volumes_vector"] == ["140"] * 10
    assert settings["flush_volumes_matrix"] == ["0" if row == column else "280.0" for row in range(5) for column in range(5)]


# Targets that bind each family's source machine.
MACHINE_TARGETS = {"bambu": {"BambuStudio", "OrcaSlicer"}, "orca": {"OrcaSlicer"}, "flash": {"FlashStudio"},
                   "qidi": {"QIDIStudio"}, "elegoo": {"ElegooSlicer"}}


@pytest.mark.parametrize("slicer", TARGETS)
@pytest.mark.parametrize("family", fx.FAMILIES)
def test_automatic_hardware_binds_known_machines_and_keeps_slot_members_in_shape(family, slicer):
    source = fx.source_project(family)
    # Filament G-code that no native preset manages keeps the source's own hardware.
    portable = {key: value for key, value in source.items() if not (key.startswith("filament_") and "gcode" in key)}
    unmanaged = {**source, "filament_purge_gcode": fx.slot_array("filament_purge_gcode")}
    # A smaller compact palette must rewrite every slot array; one the target does not know keeps the source.
    unknown = {**portable, "filament_purge_speed": fx.slot_array("filament_purge_speed")}
    for project, types, bound in ((portable, ["PLA", "PETG", "PLA", "PETG"], slicer in MACHINE_TARGETS[family]),
                                  (unmanaged, ["PLA", "PETG", "PLA", "PETG"], False),
                                  (unknown, ["PLA", "PETG"], False)):
        palette = fx.palette(types)
        result = compose(project, slicer, hardware_mode="auto", source_materials=palette)
        assert result["effective_settings"]["hardware_mode"] == ("target_binding" if bound else "preserve_source")
        settings = result["project_settings"]
        count = len(settings["filament_settings_id"])
        assert count == len(types)
        assert settings["filament_colour"] == [entry["colour"] for entry in palette]
        for key in fx.SLOT_KEYS:
            if isinstance(settings.get(key), list):
                assert len(settings[key]) % count == 0, key
        assert len(settings["flush_volumes_matrix"]) % (count * count) == 0
        assert len(settings["different_settings_to_system"]) == count + 2
