"""Filament profile predicates as the options query reports them: type, vendor, printer and plates."""

import pytest

from options_data import crafted_tree, options_request, source_of

INCOMPATIBLE = "native profile is incompatible with the selected machine"
NO_TYPE = "native profile has no material type"
NOT_ON_PLATE = "native profile does not support the selected build plate"


def tree_with_preset(settings):
    tree = crafted_tree()
    source_of(tree)["filament_profile_options"] = [{"name": "X", "path": "filament/x.json"}]
    tree["native_project_sources/filament/x.json"] = settings
    return tree


# Settings of the one preset; the High Temp Plate is selected; the machine has hot and cool.
PRESETS = [
    ("type text", {"filament_type": " pla "}, "PLA", "", True, ["hot", "cool"], None),
    ("type list", {"filament_type": [" pla ", "PLA"]}, "PLA", "", True, ["hot", "cool"], None),
    ("type list with a number", {"filament_type": ["PLA", 5]}, "", "", False, ["hot", "cool"], NO_TYPE),
    ("type list with a blank", {"filament_type": ["PLA", " "]}, "", "", False, ["hot", "cool"], NO_TYPE),
    ("type number", {"filament_type": 5}, "", "", False, ["hot", "cool"], NO_TYPE),
    ("no type", {}, "", "", False, ["hot", "cool"], NO_TYPE),
    ("printers empty", {"filament_type": "PLA", "compatible_printers": []}, "PLA", "", True, ["hot", "cool"], None),
    ("printers naming the machine", {"filament_type": "PLA", "compatible_printers": [5, "Machine 0.4"]},
     "PLA", "", True, ["hot", "cool"], None),
    ("printers naming another", {"filament_type": "PLA", "compatible_printers": ["Machine 0.6"]},
     "PLA", "", False, ["hot", "cool"], INCOMPATIBLE),
    ("incompatible without type", {"compatible_printers": ["Machine 0.6"]}, "", "", False, ["hot", "cool"],
     INCOMPATIBLE),
    ("vendor list", {"filament_type": "PLA", "filament_vendor": ["Brand A", "Brand B"]},
     "PLA", "Brand A", True, ["hot", "cool"], None),
    ("vendor text", {"filament_type": "PLA", "filament_vendor": "Brand A"}, "PLA", "", True, ["hot", "cool"], None),
    ("vendor number first", {"filament_type": "PLA", "filament_vendor": [5, "Brand"]},
     "PLA", "", True, ["hot", "cool"], None),
    ("zero texts on the selected plate", {"filament_type": "PLA", "hot_plate_temp": ["0", "0"]},
     "PLA", "", True, ["cool"], NOT_ON_PLATE),
    ("zero numbers on the selected plate", {"filament_type": "PLA", "hot_plate_temp": [0, 0.0]},
     "PLA", "", True, ["cool"], NOT_ON_PLATE),
    ("one warm temperature", {"filament_type": "PLA", "hot_plate_temp": ["0", "65"]},
     "PLA", "", True, ["hot", "cool"], None),
    ("zero written as 0.0", {"filament_type": "PLA", "hot_plate_temp": ["0.0"]}, "PLA", "", True, ["hot", "cool"],
     None),
    ("no temperatures", {"filament_type": "PLA", "hot_plate_temp": []}, "PLA", "", True, ["hot", "cool"], None),
    ("temperature not a list", {"filament_type": "PLA", "hot_plate_temp": "0"}, "PLA", "", True, ["hot", "cool"],
     None),
    ("zero on another plate", {"filament_type": "PLA", "cool_plate_temp": [0]}, "PLA", "", True, ["hot"], None),
    ("zero on a plate the machine lacks", {"filament_type": "PLA", "textured_plate_temp": ["0"]},
     "PLA", "", True, ["hot", "cool"], None),
]


@pytest.mark.parametrize("settings, material_type, vendor, machine_compatible, plates, reason",
                         [case[1:] for case in PRESETS], ids=[case[0] for case in PRESETS])
def test_preset_predicates(crafted_data, settings, material_type, vendor, machine_compatible, plates, reason):
    result = crafted_data(tree_with_preset(settings), [("list_project_options", options_request(build_plate_uid="hot"))])
    expected = {"available": reason is None, "machine_compatible": machine_compatible, "material_type": material_type,
                "name": "X", "supported_build_plate_uids": plates, "vendor": vendor}
    if reason is not None:
        expected["unavailable_reason"] = reason
    assert result[0]["result"]["filament_profiles"] == [expected]


@pytest.mark.parametrize("settings, message", [
    ({"filament_type": ["PLA", "PETG"]}, "native filament profile 'X' does not declare one consistent filament_type"),
    ({"filament_type": []}, "native filament profile 'X' does not declare one consistent filament_type"),
    ({"filament_type": "PLA", "compatible_printers": "Machine 0.4"}, "native compatible_printers must be an array"),
])
def test_preset_refusals(crafted_data, settings, message):
    result = crafted_data(tree_with_preset(settings), [("list_project_options", options_request())])
    assert result == [{"error": "ValueError", "message": message}]
