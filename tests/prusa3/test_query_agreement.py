"""The material query names, slot by slot, the preset the built-in PrusaSlicer 3 composition writes."""
import pytest

import zorvik_metadata as zm

from .palette_requests import ABS, ASA, CHOOSE, MMU3_LOADS, PETG, PLA, palette_request

MK4S, CORE, MMU3 = "prusa:mk4s", "prusa:coreone", "prusa:mk4s-mmu3"
TPU = "Prusament TPU 95A"
# The presets the MMU3 loads in its five slots, named per native slot.
MMU3_NAMES = [PLA, PETG, ASA, ABS, PLA]


def refused(message):
    return "PrusaSlicer 3: " + message


def not_matching(name):
    return (f"Selected native filament profile '{name}' does not match this machine and material; select a "
            "compatible native preset.")


def composed(request_):
    try:
        result = zm.compose_project_settings(request_)
    except ValueError as refusal:
        return str(refusal)
    materials = result["project_settings"]["config_containers"][0]["preset"]["materials"]
    return [material["name"] for material in materials][:len(request_["source_materials"])]


def resolved(request_):
    try:
        resolution = zm.resolve_project_materials(request_)
    except ValueError as refusal:
        return str(refusal)
    if not resolution["ready"]:
        return resolution["issues"][0]["message"]
    return [material["selected_profile_name"] for material in resolution["materials"]]


@pytest.mark.parametrize("machine_uid, palette, members, expected", [
    # Single-tool machines: one configuration per preset.
    (MK4S, ["PLA"], {}, [PLA]),
    (MK4S, ["PETG"], {}, [PETG]),
    (MK4S, ["TPU"], {}, [TPU]),
    (MK4S, [None], {}, [PLA]),
    (MK4S, [None], {"native_filament_profile_names": [ASA]}, [ASA]),
    (MK4S, ["ABS"], {"native_filament_profile_names": ["Generic ABS"]}, ["Generic ABS"]),
    (MK4S, [None], {"filament_source_slots": [0]}, [PLA]),
    # A palette entry's own name is a source name; it chooses no preset.
    (MK4S, [{"material_type": "ABS", "name": "Generic ABS"}], {}, [ABS]),
    (MK4S, [{"material_type": "TPU", "name": "Generic FLEX"}], {}, [TPU]),
    # Nor does the name of an untyped entry give it a material.
    (MK4S, [{"name": "Prusament PETG Carbon Fiber"}], {}, [PLA]),
    (MK4S, [{"name": "Prusament PLA"}], {}, [PLA]),
    (CORE, ["ASA"], {}, [ASA]),
    (CORE, [{"material_type": "PETG", "name": "Prusament PETG Carbon Fiber"}], {}, [PETG]),
    (CORE, ["PLA", "PETG"], {}, refused("selected materials exceed this hardware's native material slots; select an "
                                       "MMU/multi-tool configuration")),
    (MK4S, ["PLA"], {"filament_source_slots": [1]}, refused("source material slot is out of range")),
    # The MMU3: each palette slot finds its native slot by the preset it names, else by its type.
    (MMU3, ["ASA", "PLA"], {}, [ASA, PLA]),
    (MMU3, ["PETG", "PETG", "PETG"], {}, [PETG] * 3),
    (MMU3, [None, "ASA"], {}, [PLA, ASA]),
    (MMU3, [None, None, None, None, None], {}, MMU3_NAMES),
    (MMU3, ["PLA", {"name": "Prusament PLA"}], {}, [PLA, PETG]),
    (MMU3, ["PLA", {"native_filament_profile_name": ABS}], {}, [PLA, ABS]),
    (MMU3, [{"material_type": "PLA", "native_filament_profile_name": PETG}], {}, not_matching(PETG)),
    (MMU3, ["TPU"], {}, refused(f"no native preset loads the material of slot 0: requested 'TPU'; {MMU3_LOADS}; "
                                f"{CHOOSE}")),
    (MMU3, ["PLA"] * 6, {}, refused("selected materials exceed this hardware's native material slots; select an "
                                    "MMU/multi-tool configuration")),
    # An explicit map moves typed and untyped slots alike.
    (MMU3, ["PETG", "PLA"], {"filament_source_slots": [1, 0]}, [PETG, PLA]),
    (MMU3, [None], {"filament_source_slots": [1]}, [PETG]),
    (MMU3, [None, "PETG"], {"filament_source_slots": [2, 1]}, [ASA, PETG]),
    (MMU3, ["PLA", None, None], {"filament_source_slots": [4, 1, 3]}, [PLA, PETG, ABS]),
    (MMU3, [None] * 5, {"filament_source_slots": [4, 3, 2, 1, 0]}, [PLA, ABS, ASA, PETG, PLA]),
    (MMU3, [None, None], {"filament_source_slots": [None, 3]}, [PLA, ABS]),
    (MMU3, ["ASA"], {"filament_source_slots": [1]},
     refused(f"material type differs from native preset in slot 0: requested 'ASA', native 'PETG'; {MMU3_LOADS}; "
             f"{CHOOSE}")),
    (MMU3, [None], {"filament_source_slots": [5]}, refused("source material slot is out of range")),
    (MMU3, [None, None], {"filament_source_slots": [1]},
     refused("source slot mapping must match requested material count")),
    # Names given per native slot follow each palette slot to the native slot it reads.
    (MMU3, ["PLA", "PETG"], {"native_filament_profile_names": MMU3_NAMES}, [PLA, PETG]),
    (MMU3, ["ASA"], {"native_filament_profile_names": MMU3_NAMES}, [ASA]),
    (MMU3, ["PETG", "PLA", "ABS"], {"native_filament_profile_names": MMU3_NAMES}, [PETG, PLA, ABS]),
    (MMU3, ["PETG", "PLA"], {"native_filament_profile_names": MMU3_NAMES, "filament_source_slots": [1, 0]},
     [PETG, PLA]),
    (MMU3, [None, None], {"native_filament_profile_names": MMU3_NAMES, "filament_source_slots": [3, 2]}, [ABS, ASA]),
    (MMU3, ["PLA", "PLA", None], {"native_filament_profile_names": [PLA]}, [PLA] * 3),
    (MMU3, ["PETG"], {"native_filament_profile_names": [PETG]},
     refused("material preset differs from native configuration; export the selected native material config")),
    (MMU3, ["PLA", "PETG"], {"native_filament_profile_names": [PLA, PETG]},
     refused("native material names must select one preset for all slots or match native capacity")),
])
def test_the_query_names_what_the_composition_writes(machine_uid, palette, members, expected):
    request_ = palette_request(machine_uid, palette, **members)
    assert (composed(request_), resolved(request_)) == (expected, expected)
