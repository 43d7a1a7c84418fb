import copy
import json

import pytest
import zorvik_metadata as zm

from template_members import SETTINGS, prusa_project


def check(template, expected, source="BambuStudio", selected="BambuStudio"):
    as_text = lambda document: document if isinstance(document, str) else json.dumps(document)  # noqa: E731
    return zm.validate_template_hardware(as_text(template), as_text(expected), source, selected)


def test_accepts_the_same_printer_and_nozzles():
    expected = {**SETTINGS, "filament_settings_id": ["Generic PLA"], "curr_bed_type": "Cool Plate"}
    assert check(SETTINGS, expected) is None
    assert check({"layer_height": "0.2"}, {}) is None
    assert check({"printer_model": "X-Max 3", "nozzle_diameter": ["0.4", "0.4"]},
                 {"printer_model": "X-Max 3", "nozzle_diameter": ["0.4", "0.4"]}, "QIDIStudio", "QIDIStudio") is None


@pytest.mark.parametrize("template, expected, message", [
    ({**SETTINGS, "printer_model": "Bambu Lab X1 Carbon"}, SETTINGS,
     "Custom 3MF template printer does not match the selected printer"),
    ({"nozzle_diameter": ["0.4"]}, {"printer_model": "Bambu Lab P1S", "nozzle_diameter": ["0.4"]},
     "Custom 3MF template printer does not match the selected printer"),
    ({"printer_model": "1"}, {"printer_model": 1}, "Custom 3MF template printer does not match the selected printer"),
    ({**SETTINGS, "nozzle_diameter": ["0.6"]}, SETTINGS,
     "Custom 3MF template nozzles do not match the selected nozzles"),
    ({"nozzle_diameter": ["0.4", "0.6"]}, {"nozzle_diameter": ["0.6", "0.4"]},
     "Custom 3MF template nozzles do not match the selected nozzles"),
    ({"nozzle_diameter": "0.4"}, {"nozzle_diameter": ["0.4"]},
     "Custom 3MF template nozzles do not match the selected nozzles"),
    ({"nozzle_diameter": [0.4]}, {"nozzle_diameter": ["0.4"]},
     "Custom 3MF template nozzles do not match the selected nozzles"),
    ({"nozzle_diameter": None}, {}, None),
])
def test_compares_printer_model_and_nozzles_as_saved(template, expected, message):
    if message is None:
        assert check(template, expected) is None
        return
    with pytest.raises(RuntimeError, match=rf"^{message}$"):
        check(template, expected)


@pytest.mark.parametrize("template, expected, source, selected, message", [
    ("{", "{", "BambuStudio", "OrcaSlicer", "Custom 3MF template is invalid JSON"),
    ("", "{}", "BambuStudio", "BambuStudio", "Custom 3MF template is invalid JSON"),
    ("{}", "{} []", "BambuStudio", "OrcaSlicer", "Expected project is invalid JSON"),
    ("{}", "{}", "BambuStudio", "OrcaSlicer", "Custom 3MF template slicer does not match the selected slicer"),
    ("{}", "{}", "bambustudio", "BambuStudio", "Custom 3MF template slicer does not match the selected slicer"),
    # The slicers are compared before anything is read from the documents.
    ("[]", "null", "PrusaSlicer", "BambuStudio", "Custom 3MF template slicer does not match the selected slicer"),
    ("[]", "{}", "BambuStudio", "BambuStudio", r"\[json\.exception\.type_error\.306\] cannot use value\(\) with array"),
    ("{}", '"P1S"', "OrcaSlicer", "OrcaSlicer",
     r"\[json\.exception\.type_error\.306\] cannot use value\(\) with string"),
])
def test_refuses_unreadable_documents_and_other_slicers(template, expected, source, selected, message):
    with pytest.raises(RuntimeError, match=rf"^{message}$"):
        check(template, expected, source, selected)


def check_prusa(template, expected):
    return check(template, expected, "PrusaSlicer", "PrusaSlicer")


def test_accepts_prusa_hardware_that_differs_only_outside_its_identity():
    expected = prusa_project()
    template = prusa_project(config_name="My MK4S", sheet={"type": "smooth", "name": "Smooth PEI"})
    template["config_containers"][0]["preset"]["hw_config"]["tools"]["0"]["slicer_material"] = "pla"
    template["config_containers"][0]["configuration"]["print_settings"]["layer_height"] = 0.15
    assert check_prusa(template, expected) is None
    # Printer model and nozzles are not compared apart from the hardware.
    assert check_prusa(template, {**expected, "printer_model": "MK3S", "nozzle_diameter": ["0.6"]}) is None


@pytest.mark.parametrize("changes", [
    {"model": "MK4"},
    {"tool_count": 0},
    {"tools": {"0": {"features": {"nozzle_diameter": 0.6}}}},
    {"tools": {"0": {"features": {"nozzle_diameter": 0.4}, "feeder": {"model": "mmu3", "slot_count": 5}}}},
    {"tools": {"0": {"features": {"nozzle_diameter": 0.4}, "id": "nextruder-0"}}},
])
def test_refuses_other_prusa_hardware(changes):
    with pytest.raises(RuntimeError,
                       match=r"^Custom Prusa template hardware differs from selected native configuration$"):
        check_prusa(prusa_project(**changes), prusa_project())


def test_reads_exported_prusa_containers_and_reports_their_faults():
    exported = copy.deepcopy(prusa_project()["config_containers"][0])
    del exported["beds"]
    assert check_prusa(exported, prusa_project()) is None
    with pytest.raises(RuntimeError, match=r"^PrusaSlicer 3: only FFF hardware is supported$"):
        check_prusa(prusa_project(technology="sla"), prusa_project())
    with pytest.raises(RuntimeError, match=r"^\[json\.exception\.out_of_range\.403\] key 'features' not found$"):
        check_prusa(prusa_project(tools={"0": {"id": "nextruder-0"}}), prusa_project())
