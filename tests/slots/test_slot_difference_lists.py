"""Slot-scoped difference lists (ElegooSlicer and QIDIStudio): checked against the slot protocol or
spread from one entry, each output slot's entry carrying the material keys of the slot it took."""
import pytest
import zorvik_metadata as zm

import project_fixtures as fx

COLOURS = "filament_colour;filament_multi_colour"


def compose(project, slicer, **request):
    version = {"ElegooSlicer": "1.5.3.5", "QIDIStudio": "02.07.02.60"}[slicer]
    request = {"slicer_id": slicer, "application_version": version, "hardware_mode": "preserve_source",
               "source_materials": fx.palette(["TPU", "PLA"]), **request}
    return zm.compose_project_settings(project, request)["project_settings"]["different_settings_to_system"]


# The source list names filament_cost, filament_density, filament_flow_ratio and nozzle_temperature
# in slots 0 to 3; the palette takes slots 3 (TPU) and 0 (PLA).
@pytest.mark.parametrize("source_list, request_members, expected", [
    (fx.difference_list(), {},
     ["enable_prime_tower;layer_height;wall_loops", COLOURS + ";nozzle_temperature",
      "filament_colour;filament_cost;filament_multi_colour", "machine_start_gcode"]),
    (fx.difference_list(), {"filament_slot_mode": "preserve"},
     ["enable_prime_tower;layer_height;wall_loops", COLOURS + ";nozzle_temperature",
      "filament_colour;filament_cost;filament_multi_colour", "filament_colour;filament_flow_ratio;filament_multi_colour",
      COLOURS + ";nozzle_temperature", "machine_start_gcode"]),
    (["layer_height;nozzle_temperature;printer_settings_id"], {},
     ["enable_prime_tower;layer_height", COLOURS + ";nozzle_temperature", COLOURS + ";nozzle_temperature",
      "printer_settings_id"]),
    ("filament_cost;wall_loops", {}, ["enable_prime_tower;wall_loops", "filament_colour;filament_cost;filament_multi_colour",
                                      "filament_colour;filament_cost;filament_multi_colour", ""]),
    (None, {}, ["enable_prime_tower", COLOURS, COLOURS, ""]),
])
@pytest.mark.parametrize("slicer", ["ElegooSlicer", "QIDIStudio"])
def test_output_slots_carry_the_material_keys_of_their_source_slots(slicer, source_list, request_members, expected):
    source = fx.source_project("elegoo")
    if source_list is None:
        del source["different_settings_to_system"]
    else:
        source["different_settings_to_system"] = source_list
    assert compose(source, slicer, **request_members) == expected


@pytest.mark.parametrize("source_list", [["", ""], [""] * 5, [""] * 7])
def test_refuses_a_list_of_another_protocol(source_list):
    source = fx.source_project("elegoo")
    source["different_settings_to_system"] = source_list
    with pytest.raises(ValueError, match=r"^source project different_settings_to_system count does not match "
                                         r"its declared filament-slot protocol$"):
        compose(source, "ElegooSlicer")
