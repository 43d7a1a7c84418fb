import json

import pytest
import zorvik_metadata as zm

SIZES = {"legacy_nozzle_size": "0.4", "registry_nozzle_size": "0.6"}


def assemble(base, registry, options):
    return json.loads(zm.assemble_project_template(json.dumps(base), json.dumps(registry), json.dumps(options)))


def test_profile_references_get_the_registry_nozzle_size():
    base = {
        "compatible_printers": ["Printer X 0.4 nozzle", "Other 0.4 nozzle"],
        "print_settings_id": "0.20mm @Printer X 0.4 nozzle 0.4 nozzle",
        "inherits_group": [{"deep": ["Printer X 0.4 nozzle", 0.4, None]}],
        "print_compatible_printers": "printer x 0.4 nozzle",
        "printer_notes": "Printer X 0.4 nozzle",
    }
    registry = {"printer_model": " Printer X ", "default_print_profile": "p @Printer X 0.4 nozzle"}
    assert assemble(base, registry, SIZES) == {
        "compatible_printers": ["Printer X 0.6 nozzle", "Other 0.4 nozzle"],
        "print_settings_id": "0.20mm @Printer X 0.6 nozzle 0.4 nozzle",
        "inherits_group": [{"deep": ["Printer X 0.6 nozzle", 0.4, None]}],
        "print_compatible_printers": "printer x 0.4 nozzle",
        "printer_notes": "Printer X 0.4 nozzle",
        "default_print_profile": "p @Printer X 0.6 nozzle",
        "from": "project", "name": "project_settings",
    }


def test_the_model_falls_back_to_the_template_and_sizes_are_python_texts():
    base = {"printer_model": "M", "print_settings_id": "M 0.4 nozzle"}
    options = {"legacy_nozzle_size": 0.4, "registry_nozzle_size": 0.6}
    registry = {"printer_model": "", "filament_settings_id": "PLA @M"}
    assert assemble(base, registry, options) == {
        "printer_model": "M", "print_settings_id": "M 0.6 nozzle", "from": "project", "name": "project_settings"}
    # The rename names the filament profile in every mode; the template has no such member here.
    base["filament_settings_id"] = ["old"]
    assert assemble(base, registry, options)["filament_settings_id"] == ["PLA @M"]


def test_a_replacement_containing_the_old_name_ends():
    options = {"legacy_nozzle_size": "0.4", "registry_nozzle_size": "0.4 nozzle X 0.4"}
    result = assemble({"print_settings_id": "X 0.4 nozzle|X 0.4 nozzle"}, {"printer_model": "X"}, options)
    assert result["print_settings_id"] == "X 0.4 nozzle X 0.4 nozzle|X 0.4 nozzle X 0.4 nozzle"


def test_equal_sizes_or_no_model_rename_and_copy_nothing():
    base = {"print_settings_id": "X 0.4 nozzle"}
    registry = {"printer_model": "X", "default_print_profile": "d", "filament_settings_id": "F"}
    expected = {**base, "from": "project", "name": "project_settings"}
    assert assemble({**base, "filament_settings_id": ["a"]}, registry, {}) == {**expected, "filament_settings_id": ["a"]}
    assert assemble(base, {"default_print_profile": "d"}, SIZES) == expected
    assert assemble(base, {**registry, "printer_model": " "}, SIZES) == expected


def test_a_rename_may_grow_the_template_by_64_mib_at_most():
    # Every hit of a short name takes the long replacement; the growth is counted over all members.
    options = {"legacy_nozzle_size": "", "registry_nozzle_size": "x" * (1 << 20)}
    base = {"compatible_printers": ["M  nozzle" * 64], "print_settings_id": "M  nozzle"}
    with pytest.raises(ValueError, match=r"^nozzle size rename grows the template by more than 64 MiB$"):
        assemble(base, {"printer_model": "M"}, options)
    del base["print_settings_id"]
    assert len(assemble(base, {"printer_model": "M"}, options)["compatible_printers"][0]) == 64 * (9 + (1 << 20))
