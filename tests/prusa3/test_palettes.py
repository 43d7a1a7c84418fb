"""Palettes meeting the native material slots of the packaged PrusaSlicer 3 configurations."""
import itertools

import pytest

import zorvik_metadata as zm

from .palette_requests import ABS, ASA, CHOOSE, COLOURS, MMU3_LOADS, PETG, PLA, palette_request

PRESET = {"PLA": PLA, "PETG": PETG, "ASA": ASA, "ABS": ABS}
# What each preset loads with, so that a slot's values are seen to follow its preset.
TEMPERATURE = {PLA: 225, PETG: 250, ASA: 260, ABS: 255}
SINGLE_TOOL_LOADS = "this machine loads PLA, PETG, ASA, ABS, FLEX"


def composes_to(request_, presets):
    result = zm.compose_project_settings(request_)
    container = result["project_settings"]["config_containers"][0]
    filament = container["configuration"]["filament_settings"]
    count = len(request_["source_materials"])
    assert [m["name"] for m in container["preset"]["materials"]] == presets
    assert result["effective_settings"]["filament_settings_id"] == presets
    assert filament["temperature"] == [TEMPERATURE[name] for name in presets]
    assert filament["filament_colour"][:count] == COLOURS[:count]
    resolution = zm.resolve_project_materials(request_)
    assert resolution["ready"] is True
    assert [m["selected_profile_name"] for m in resolution["materials"]] == presets[:count]
    return filament


@pytest.mark.parametrize("order", list(itertools.permutations(["PLA", "PETG", "ASA", "ABS"])))
def test_every_order_of_the_four_mmu3_materials_takes_their_slots(order):
    filament = composes_to(palette_request("prusa:mk4s-mmu3", order), [PRESET[t] for t in order] + [PLA])
    assert filament["filament_type"] == list(order) + ["PLA"]
    # The fifth slot keeps its native preset and colour.
    assert filament["filament_colour"][4] == "#FF8000"


@pytest.mark.parametrize("palette, members, presets", [
    (["PLA"], {}, [PLA, PETG, ASA, ABS, PLA]),
    (["PETG"], {}, [PETG, PETG, ASA, ABS, PLA]),
    (["ASA"], {}, [ASA, PETG, ASA, ABS, PLA]),
    (["ABS"], {}, [ABS, PETG, ASA, ABS, PLA]),
    (["ASA", "PLA"], {}, [ASA, PLA, ASA, ABS, PLA]),
    (["ABS", "PLA"], {}, [ABS, PLA, ASA, ABS, PLA]),
    (["PETG", "PLA", "PLA", "PLA"], {}, [PETG, PLA, PLA, PLA, PLA]),
    (["PLA", "PETG", "PLA", "PLA", "PLA"], {}, [PLA, PETG, PLA, PLA, PLA]),
    (["PETG", "PETG", "PETG", "PETG"], {}, [PETG, PETG, PETG, PETG, PLA]),
    (["ABS", "ABS", "ASA", "ASA", "PETG"], {}, [ABS, ABS, ASA, ASA, PETG]),
    # PLA alone takes the configuration loaded with Prusament PLA in every slot.
    (["PLA", "PLA"], {}, [PLA] * 5),
    # A named preset, with or without its type; a slot giving neither keeps its own.
    (["PLA", {"native_filament_profile_name": ABS}], {}, [PLA, ABS, ASA, ABS, PLA]),
    ([{"material_type": "ASA", "native_filament_profile_name": ASA}], {}, [ASA, PETG, ASA, ABS, PLA]),
    ([{}, "ASA"], {}, [PLA, ASA, ASA, ABS, PLA]),
    # An explicit map names each slot's native slot.
    (["PETG", "PLA"], {"filament_source_slots": [1, 0]}, [PETG, PLA, ASA, ABS, PLA]),
    (["PLA", "PLA"], {"filament_source_slots": [None, 4]}, [PLA, PLA, ASA, ABS, PLA]),
    (["ABS", "ABS"], {"filament_source_slots": [3, 3]}, [ABS, ABS, ASA, ABS, PLA]),
])
def test_mmu3_palettes_take_the_native_presets_of_their_materials(palette, members, presets):
    composes_to(palette_request("prusa:mk4s-mmu3", palette, **members), presets)


@pytest.mark.parametrize("machine_uid, palette, members, message", [
    ("prusa:mk4s-mmu3", ["TPU"], {},
     f"no native preset loads the material of slot 0: requested 'TPU'; {MMU3_LOADS}; {CHOOSE}"),
    # Prusa's presets keep carbon-fibre PETG off the MMU3; plain PETG does not stand in for it.
    ("prusa:mk4s-mmu3", ["PLA", "PETG-CF"], {},
     f"no native preset loads the material of slot 1: requested 'PETG-CF'; {MMU3_LOADS}; {CHOOSE}"),
    ("prusa:mk4s-mmu3", ["PLA", "PETG", "NYLON"], {},
     f"no native preset loads the material of slot 2: requested 'NYLON'; {MMU3_LOADS}; {CHOOSE}"),
    # The map is followed as given, even where another slot would serve the material.
    ("prusa:mk4s-mmu3", ["ABS", "PLA"], {"filament_source_slots": [3, None]},
     f"material type differs from native preset in slot 1: requested 'PLA', native 'PETG'; {MMU3_LOADS}; {CHOOSE}"),
    ("prusa:mk4s", ["PLA-CF"], {},
     f"no native preset loads the material of slot 0: requested 'PLA-CF'; {SINGLE_TOOL_LOADS}; {CHOOSE}"),
    ("prusa:coreone", ["NYLON"], {},
     f"no native preset loads the material of slot 0: requested 'NYLON'; {SINGLE_TOOL_LOADS}; {CHOOSE}"),
])
def test_a_material_no_native_preset_loads_is_refused_with_what_the_machine_loads(machine_uid, palette, members,
                                                                                   message):
    request_ = palette_request(machine_uid, palette, **members)
    for call in (zm.compose_project_settings, zm.resolve_project_materials):
        with pytest.raises(ValueError) as refusal:
            call(request_)
        assert str(refusal.value) == "PrusaSlicer 3: " + message
