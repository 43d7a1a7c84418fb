"""A saved project of each slicer (576 keys, 4 slots) composed on the target_binding road in both
material modes: every key of the input survives, the request's changes land, the per-slot arrays
keep their shapes and the difference list comes out byte for byte."""
import pytest

import zorvik_metadata as zm

from saved_projects import TARGET_FILES, saved_project

NATIVE_MATERIALS = ["material:petg", "material:pla", "material:pla", "material:abs"]
IDENTITY_MEMBERS = {
    "filament_settings_id": "native_profile_id",
    "filament_ids": "native_filament_id",
    "filament_type": "native_material_type",
    "filament_vendor": "native_vendor",
}
# The input list: layer_height;wall_loops, the four slot entries, printable_height.
PRESERVED_LIST = [
    "filament_colour;layer_height;wall_loops;wipe_tower_x;wipe_tower_y",
    "filament_flow_ratio;nozzle_temperature", "", "filament_max_volumetric_speed;pressure_advance", "",
    "printable_height",
]
# Managed and identity keys leave the slot entries; request colours enter the first two; the new
# default material reaches the machine entry.
NATIVE_LIST = [
    "filament_colour;layer_height;wall_loops;wipe_tower_x;wipe_tower_y",
    "filament_colour;filament_flow_ratio", "filament_colour", "filament_max_volumetric_speed;pressure_advance", "",
    "default_filament_profile;printable_height",
]


def compose(slicer_id, material_mode):
    target, request, project = saved_project(slicer_id)
    request = {
        **request,
        "material_mode": material_mode,
        "filament_colour": ["#112233", "#445566"],
        "process_settings": {"layer_height": "0.16"},
        "wipe_tower_x": ["120"],
        "wipe_tower_y": ["200"],
        "project_preset_name": "Zorvik 0.16mm",
    }
    if material_mode == "target_native_preset":
        request["material_uids"] = NATIVE_MATERIALS
    return target, request, project, zm.compose_project_settings(project, request)


def native_slots(target, request):
    """(material binding, parameter set) per slot of the request's materials."""
    sets = {entry["target_parameter_set_key"]: entry for entry in target["target_parameter_sets"]}
    profiles = {entry["material_profile_key"]: entry for entry in target["material_profiles"]}
    slots = []
    for material in request["material_uids"]:
        binding = next(entry for entry in target["material_bindings"]
                       if (entry["material_uid"], entry["machine_uid"], entry["nozzle_uid"])
                       == (material, request["machine_uid"], request["nozzle_uid"]))
        slots.append((binding, sets[profiles[binding["material_profile_key"]]["target_parameter_set_key"]]))
    return slots


def expected_native_values(target, request, project):
    slots = native_slots(target, request)
    machine = next(entry for entry in target["machine_bindings"]
                   if (entry["machine_uid"], entry["nozzle_uid"]) == (request["machine_uid"], request["nozzle_uid"]))
    values = {key: [binding[member] for binding, _ in slots] for key, member in IDENTITY_MEMBERS.items()}
    values["filament_compatible_printers"] = [machine["source_profile_name"]] * len(slots)
    values["filament_self_index"] = [
        str(slot + 1)
        for slot, (_, parameters) in enumerate(slots)
        for _ in parameters["target_parameters"].get("filament_extruder_variant", {"values": [0]})["values"]]
    for key in sorted({key for _, parameters in slots for key in parameters["managed_parameter_keys"]}):
        values[key] = [value for _, parameters in slots for value in parameters["target_parameters"][key]["values"]]
    values["default_filament_profile"] = [values["filament_settings_id"][0]]
    return values


@pytest.mark.parametrize("material_mode", ["preserve_template", "target_native_preset"])
@pytest.mark.parametrize("slicer_id", sorted(TARGET_FILES))
def test_composes_saved_project(slicer_id, material_mode):
    target, request, project, result = compose(slicer_id, material_mode)
    composed = result["project_settings"]
    plate = next(entry for entry in target["build_plate_bindings"]
                 if entry["build_plate_uid"] == request["build_plate_uid"])
    placement_defaults = target["package_dialect"]["wipe_tower_placement"]["native_defaults"]

    expected = {
        **{key: value for key, value in placement_defaults.items() if key not in project},
        "filament_colour": ["#112233", "#445566", *project["filament_colour"][2:]],
        "layer_height": "0.16",
        "print_settings_id": "Zorvik 0.16mm",
        "wipe_tower_x": ["120"],
        "wipe_tower_y": ["200"],
        "curr_bed_type": plate["project_value"],
        "different_settings_to_system": PRESERVED_LIST,
    }
    if material_mode == "target_native_preset":
        expected.update(expected_native_values(target, request, project))
        expected["different_settings_to_system"] = NATIVE_LIST
    assert len(project) > 540
    assert {key: value for key, value in composed.items() if project.get(key) != value} == {
        key: value for key, value in expected.items() if project.get(key) != value}
    assert set(project) <= set(composed)

    for rule in target["package_dialect"]["filament_snapshot"]["array_rules"]:
        for key in rule["keys"]:
            width = rule["group_size"] if rule["selection"] != "matrix" else 4
            assert len(composed[key]) == (len(expected[key]) if key in expected else 4 * width), key

    assert result["effective_settings"]["hardware_mode"] == "target_binding"
    assert {key: result["effective_settings"][key] for key in
            ("material_mode", "machine_uid", "nozzle_uid", "build_plate_uid", "curr_bed_type", "layer_height")} == {
        "material_mode": material_mode, "machine_uid": request["machine_uid"], "nozzle_uid": request["nozzle_uid"],
        "build_plate_uid": request["build_plate_uid"], "curr_bed_type": plate["project_value"],
        "layer_height": "0.16"}
    assert result["metadata_defaults"]["plate_value"] == plate["plate_value"]
    assert result["metadata_defaults"]["sidecar_bed_value"] == plate["sidecar_value"]
    assert result["wipe_tower_dialect"] == target["package_dialect"]["wipe_tower"]
    assert list(result)[-1] == "project_settings"
    assert "merged_slots" not in result
