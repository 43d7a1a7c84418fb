"""The target_binding road's slot layouts, the plate of a project without a bed type, and
negative zeros that must survive the explicit entry."""
import json

import pytest

import zorvik_metadata as zm

from test_merge_sources import two_sources


def preserving(bambu, **members):
    request, project = bambu
    return project, {**request, "material_mode": "preserve_template", **members}


def test_project_without_bed_type_takes_the_bound_plate(bambu):
    project, request = preserving(bambu, build_plate_uid="build_plate:smooth_pei")
    project = {key: value for key, value in project.items() if key != "curr_bed_type"}
    result = zm.compose_project_settings(project, request)
    assert result["project_settings"]["curr_bed_type"] == "High Temp Plate"
    assert result["effective_settings"]["curr_bed_type"] == "High Temp Plate"
    assert result["metadata_defaults"]["plate_value"] == "High Temp Plate"


@pytest.mark.parametrize("positions, x", [
    ('[{"plate_index": 0, "x_mm": -0, "y_mm": 5}]', "-0"),
    ('[{"plate_index": 0, "x_mm": -0.0, "y_mm": 5}]', "-0"),
    ('[{"plate_index": 0, "x_mm": 0, "y_mm": 5}]', "0"),
])
def test_keeps_negative_zero_of_request_text(bambu, positions, x):
    project, request = preserving(bambu)
    text = json.dumps(request)[:-1] + ', "wipe_tower_positions": ' + positions + "}"
    result = json.loads(zm.compose_project_settings(json.dumps(project), text))
    composed = json.loads(result["project_settings_json"])
    assert (composed["wipe_tower_x"], composed["wipe_tower_y"]) == ([x], ["5"])


def test_refuses_negative_zero_plate_index_of_request_text(bambu):
    project, request = preserving(bambu)
    text = json.dumps(request)[:-1] + ', "wipe_tower_positions": [{"plate_index": -0, "x_mm": 1, "y_mm": 5}]}'
    with pytest.raises(ValueError, match="^wipe tower request: wipe tower plate_index must be a nonnegative integer$"):
        zm.compose_project_settings(json.dumps(project), text)


def test_compacts_slots_and_disables_cut_retraction(bambu):
    project, request = preserving(bambu, filament_slot_mode="compact", filament_colour=["#000000", "#FFFFFF"],
                                  default_filament_source_slot=1, disable_cut_retraction=True)
    composed = zm.compose_project_settings(project, request)["project_settings"]
    assert composed["filament_settings_id"] == [project["filament_settings_id"][1]] * 2
    assert composed["filament_colour"] == ["#000000", "#FFFFFF"]
    assert composed["filament_self_index"] == ["1", "2"]
    assert composed["flush_volumes_vector"] == ["140"] * 4
    assert composed["flush_volumes_matrix"] == ["0", "280", "280", "0"]
    assert composed["filament_long_retractions_when_cut"] == ["nil", "nil"]
    assert composed["long_retractions_when_cut"] == ["0"]
    cut = "filament_long_retractions_when_cut;filament_retraction_distances_when_cut"
    assert composed["different_settings_to_system"][1:] == [
        "filament_colour;" + cut, "filament_colour;" + cut,
        "long_retractions_when_cut;printable_height;retraction_distances_when_cut"]
    assert "filament_long_retractions_when_cut" in composed["different_settings_to_system"][0].split(";")


def test_explicit_source_slot_takes_its_material(bambu):
    project, request = preserving(bambu, filament_colour=["#000000", "#FFFFFF"], filament_source_slots=[None, 3])
    composed = zm.compose_project_settings(project, request)["project_settings"]
    ids = project["filament_settings_id"]
    assert composed["filament_settings_id"] == [ids[0], ids[3], ids[2], ids[3]]
    assert composed["nozzle_temperature"] == ["215", "230", "225", "230"]
    assert composed["default_filament_profile"] == [ids[3]]
    assert composed["different_settings_to_system"][1:] == [
        "filament_colour;filament_flow_ratio;nozzle_temperature", "filament_colour",
        "filament_max_volumetric_speed;pressure_advance", "", "default_filament_profile;printable_height"]


# Every step that adds keys to slot or machine entries edits a list already read as texts.
@pytest.mark.parametrize("members", [
    {"filament_slot_mode": "compact", "filament_colour": ["#000000", "#FFFFFF"], "default_filament_source_slot": 1,
     "disable_cut_retraction": True},
    {"filament_colour": ["#000000", "#FFFFFF"], "filament_source_slots": [None, 3]},
    {"material_mode": "target_native_preset", "material_uid": "material:pla", "filament_colour": ["#000000"]},
])
@pytest.mark.parametrize("entry", [5, None, {"a": 1}])
def test_refuses_a_difference_entry_that_is_not_text(bambu, members, entry):
    project, request = preserving(bambu, **members)
    differences = list(project["different_settings_to_system"])
    differences[2] = entry
    with pytest.raises(ValueError, match=r"^project\.different_settings_to_system must contain text values$"):
        zm.compose_project_settings({**project, "different_settings_to_system": differences}, request)


# The steps that edit the list after the slots are laid out hold it to one entry per slot between its
# process and machine entries.
@pytest.mark.parametrize("members", [
    {"material_mode": "target_native_preset", "material_uid": "material:pla"},
    {"layer_height": "0.3"},
    {"wipe_tower_positions": [{"plate_index": 0, "x_mm": 1, "y_mm": 5}]},
])
@pytest.mark.parametrize("resize", [lambda entries: entries + ["layer_height"], lambda entries: entries[:-1]],
                         ids=["longer", "shorter"])
def test_refuses_a_difference_list_not_laid_out_for_the_slots(bambu, members, resize):
    project, request = preserving(bambu, **members)
    project = {**project, "different_settings_to_system": resize(project["different_settings_to_system"])}
    with pytest.raises(ValueError, match="^filament snapshot difference-list entry count does not match the slot layout$"):
        zm.compose_project_settings(project, request)


def machine_template(project, **members):
    """The saved project's machine part as a registry writes it: no filament slots."""
    template = {key: value for key, value in project.items()
                if not key.startswith("filament_") and key not in ("version", "different_settings_to_system")}
    return {**template, "type": "machine", "instantiation": "true", "inherits": "fdm_bbl_3dp_001_common",
            "setting_id": "GM001", "different_settings_to_system": [""], **members}


def test_registry_machine_template_gets_one_slot_per_type(bambu):
    request, project = bambu
    template = machine_template(project, filament_type=["PLA", "PLA", "PLA"])
    request = {**request, "material_mode": "target_native_preset", "material_uid": "material:pla"}
    composed = zm.compose_project_settings(template, request)["project_settings"]
    assert composed["filament_settings_id"] == ["Bambu PLA Basic @BBL X1C"] * 3
    assert composed["filament_self_index"] == ["1", "2", "3"]
    assert (composed["name"], composed["from"], composed["version"]) == ("project_settings", "project", "02.08.02.61")
    assert not {"type", "instantiation", "inherits", "setting_id"} & set(composed)
    assert composed["different_settings_to_system"] == [""] * 5


@pytest.mark.parametrize("members, material_mode, message", [
    ({"type": "process"}, "target_native_preset",
     "native source without filament_settings_id must be a registry machine template"),
    ({}, "preserve_template", "project is missing required field 'filament_settings_id'"),
])
def test_refuses_template_without_slots(bambu, members, material_mode, message):
    request, project = bambu
    request = {**request, "material_mode": material_mode}
    if material_mode == "target_native_preset":
        request["material_uid"] = "material:pla"
    with pytest.raises(ValueError, match="^" + message + "$"):
        zm.compose_project_settings(machine_template(project, **{"filament_type": ["PLA"], **members}), request)


PALETTE = [{"name": "PLA Basic", "colour": "#F2F2F2", "material_type": "PLA"},
           {"name": "PETG HF", "colour": "#1F4E9C", "material_type": "PETG"}]


def source_hardware(bambu, **members):
    request, project = bambu
    request = {key: request[key] for key in ("slicer_id", "application_version")}
    return project, {**request, "source_materials": PALETTE, **members}


@pytest.mark.parametrize("members, plate_uid, bed", [
    ({"build_plate_uid": "build_plate:smooth_pei"}, "build_plate:smooth_pei", "High Temp Plate"),
    ({}, "build_plate:textured_pei", "Textured PEI Plate"),
])
def test_preserve_source_keeps_the_project_hardware(bambu, members, plate_uid, bed):
    project, request = source_hardware(bambu, hardware_mode="preserve_source", **members)
    result = zm.compose_project_settings(project, request)
    composed = result["project_settings"]
    assert {key: result["effective_settings"][key] for key in
            ("hardware_mode", "material_mode", "machine_uid", "nozzle_uid", "build_plate_uid")} == {
        "hardware_mode": "preserve_source", "material_mode": "preserve_template", "machine_uid": "",
        "nozzle_uid": "", "build_plate_uid": plate_uid}
    assert composed["curr_bed_type"] == bed
    assert (composed["printer_model"], composed["nozzle_diameter"]) == (project["printer_model"],
                                                                        project["nozzle_diameter"])


@pytest.mark.parametrize("printer_model, bed, hardware_mode", [
    ("Bambu Lab X1 Carbon", "Textured PEI Plate", "target_binding"),
    ("Bambu Lab H2D", "Textured PEI Plate", "preserve_source"),
    # A bed no plate binding carries gives a synthesised binding without a plate uid.
    ("Bambu Lab X1 Carbon", "Glass Plate", "preserve_source"),
])
def test_auto_takes_the_target_binding_when_one_matches(bambu, printer_model, bed, hardware_mode):
    project, request = source_hardware(bambu, hardware_mode="auto")
    result = zm.compose_project_settings({**project, "printer_model": printer_model, "curr_bed_type": bed}, request)
    assert result["effective_settings"]["hardware_mode"] == hardware_mode
    assert result["project_settings"]["print_compatible_printers"] == [project["printer_settings_id"]]


@pytest.mark.parametrize("printer_model", ["Bambu Lab X1 Carbon", "Bambu Lab H2D"])
def test_auto_names_the_palette_entry_without_a_colour_on_either_road(bambu, printer_model):
    project, request = source_hardware(bambu, hardware_mode="auto",
                                       source_materials=[PALETTE[0], {**PALETTE[1], "colour": ""}])
    with pytest.raises(ValueError) as refused:
        zm.compose_project_settings({**project, "printer_model": printer_model}, request)
    assert str(refused.value) == "source_materials[1].colour must be non-empty text"


@pytest.mark.parametrize("members, hardware_mode, presets", [
    ({"filament_source_slots": [2, 1]}, "target_binding", ["Bambu PLA Basic @BBL X1C", "Bambu PETG HF @BBL X1C"]),
    # Kept source settings keep the source's further slots too.
    ({"filament_source_slots": [1, 0], "preserve_source_material_settings": True}, "preserve_source",
     ["Bambu PETG HF @BBL X1C", "Bambu PLA Basic @BBL X1C", "Bambu PLA Basic @BBL X1C", "Bambu ABS @BBL X1C"]),
])
def test_auto_takes_named_source_slots_of_the_requested_material(bambu, members, hardware_mode, presets):
    project, request = source_hardware(bambu, hardware_mode="auto", **members)
    result = zm.compose_project_settings(project, request)
    assert result["effective_settings"]["hardware_mode"] == hardware_mode
    assert result["project_settings"]["filament_settings_id"] == presets


@pytest.mark.parametrize("printer_model", ["Bambu Lab X1 Carbon", "Bambu Lab H2D"])
def test_auto_refuses_a_named_source_slot_of_another_material_on_either_road(bambu, printer_model):
    project, request = source_hardware(bambu, hardware_mode="auto", filament_source_slots=[1, 0])
    with pytest.raises(ValueError) as refused:
        zm.compose_project_settings({**project, "printer_model": printer_model}, request)
    assert str(refused.value) == (
        "filament_source_slots[0] selects a source slot of material type 'PETG' but source_materials[0] asks for 'PLA'")


FOUR = PALETTE * 2


@pytest.mark.parametrize("members, hardware_mode, refusal", [
    ({}, "target_binding", None),
    # BambuStudio 02.04 saves give a slot of two extruder variants two entries in some slot arrays.
    ({"filament_deretraction_speed": ["nil"] * 5}, "preserve_source",
     "project.filament_deretraction_speed does not match its declared filament array shape"),
    ({"filament_change_gcode": ["G1"] * 4}, "preserve_source",
     "native material source override is non-portable: filament_change_gcode"),
])
def test_auto_keeps_the_source_hardware_where_the_target_binding_refuses(bambu, members, hardware_mode, refusal):
    request, project = bambu
    project = {**project, **members}
    result = zm.compose_project_settings(project, {**request, "hardware_mode": "auto", "source_materials": FOUR})
    assert result["effective_settings"]["hardware_mode"] == hardware_mode
    assert {key: result["project_settings"][key] for key in members} == members
    bound = {**request, "material_mode": "target_native_preset", "filament_slot_mode": "compact",
             "material_uids": ["material:pla", "material:petg"] * 2,
             "default_filament_source_slot": 0, "filament_colour": [entry["colour"] for entry in FOUR]}
    if refusal:
        with pytest.raises(ValueError) as error:
            zm.compose_project_settings(project, bound)
        assert str(error.value) == refusal


@pytest.mark.parametrize("members, entry, message", [
    ({"filament_" + "x" * 1_000_000 + "_gcode": ["G1"] * 4}, "",
     "native material source override is non-portable: filament_" + "x" * 191 + "..."),
    ({}, "x" * 1_000_000 + "_gcode", "native material snapshot contains non-portable source override '"
     + "x" * 200 + "...'"),
    ({}, "x" * 1_000_000, "native material snapshot contains unclassified source override '" + "x" * 200 + "...'"),
])
def test_quotes_an_excerpt_of_a_huge_project_key(bambu, members, entry, message):
    request, project = bambu
    differences = list(project["different_settings_to_system"])
    differences[1] = entry
    project = {**project, **members, "different_settings_to_system": differences}
    request = {**request, "material_mode": "target_native_preset", "material_uid": "material:pla"}
    with pytest.raises(ValueError) as error:
        zm.compose_project_settings(project, request)
    assert str(error.value) == message


SHAPE = " does not match its declared filament array shape"


@pytest.mark.parametrize("members, message", [
    *(({"filament_settings_id": value}, "project.filament_settings_id must be an array")
      for value in (None, 1.5, "x", {}, True)),
    ({"filament_settings_id": []}, "project filament_settings_id must contain at least one slot"),
    ({"filament_type": ["PLA"] * 5}, "project.filament_type slots must match filament_settings_id"),
    ({"filament_ids": ["GFA00"] * 3}, "project.filament_ids slots must match filament_settings_id"),
    ({"flush_volumes_vector": ["140"] * 7}, "project.flush_volumes_vector" + SHAPE),
    ({"flush_volumes_matrix": ["0"] * 15}, "project.flush_volumes_matrix does not match its declared filament matrix "
                                           "shape"),
])
@pytest.mark.parametrize("road", [
    {"material_mode": "preserve_template", "filament_slot_mode": "compact", "default_filament_source_slot": 0,
     "filament_colour": ["#F2F2F2"] * 2},
    {"hardware_mode": "preserve_source", "source_materials": PALETTE},
    {"hardware_mode": "auto", "source_materials": PALETTE},
])
def test_every_road_refuses_broken_slot_arrays_alike(bambu, members, message, road):
    request, project = bambu
    with pytest.raises(ValueError) as error:
        zm.compose_project_settings({**project, **members}, {**request, **road})
    assert str(error.value) == message


@pytest.mark.parametrize("hardware_mode", ["target_binding", "preserve_source"])
def test_merges_two_saved_projects_into_one_palette(bambu, hardware_mode):
    request, project = bambu
    ids = project["filament_settings_id"]

    def source(source_id, slots, **members):
        return {"source_id": source_id, **members, "slots": [
            {"source_slot_id": output, "source_slot_index": index, "slot_name": "slot", "preview_color": "#FFFFFF",
             "material_id": ids[index]} for output, index in slots]}

    request = {**request, "material_mode": "preserve_template", "hardware_mode": hardware_mode,
               "merge_sources": [source("base", [(0, 0), (1, 1)]), source("other", [(2, 3)], project_settings=project)],
               "source_materials": [*PALETTE, {"name": "ABS", "colour": "#2B2B2B", "material_type": "ABS"}]}
    result = zm.compose_project_settings(project, request)
    composed = result["project_settings"]
    assert composed["filament_settings_id"] == [ids[0], ids[1], ids[3]]
    assert len(composed["different_settings_to_system"]) == 5
    assert len(composed["flush_volumes_matrix"]) == 9
    assert len(result["merged_slots"]) == 3
    assert result["effective_settings"]["hardware_mode"] == hardware_mode


def test_preserve_source_refuses_merge_source_of_other_hardware(bambu):
    request, project = bambu
    other = {**project, "printable_height": "300"}
    request = {key: request[key] for key in ("slicer_id", "application_version")}
    request.update(hardware_mode="preserve_source", source_materials=PALETTE, merge_sources=[
        {"source_id": "base", "slots": [{"source_slot_id": 0}, {"source_slot_id": 1}]},
        {"source_id": "tall", "project_settings": other, "slots": []}])
    with pytest.raises(ValueError, match="^merged source hardware differs at printable_height$"):
        zm.compose_project_settings(project, request)


@pytest.mark.parametrize("members", [
    {"material_mode": "preserve_template"},
    {"hardware_mode": "preserve_source", "source_materials": PALETTE},
    {"hardware_mode": "auto", "source_materials": PALETTE},
])
def test_text_purge_multiplier_is_the_first_nozzle_value(bambu, members):
    # Older BambuStudio saves hold the multiplier of a one-nozzle machine as a plain text.
    request, project = bambu
    result = zm.compose_project_settings({**project, "flush_multiplier": "0.8"}, {**request, **members})
    assert result["project_settings"]["flush_multiplier"] == ["0.8"]


def without_matrix(project, vector):
    return {**{key: value for key, value in project.items() if key != "flush_volumes_matrix"},
            "flush_volumes_vector": vector}


# Each road builds the matrix from the vector: cell (row, column) is row's load plus column's unload.
MATRIX_ROADS = {
    "built-in": lambda request, project: (None, {
        **{key: request[key] for key in ("slicer_id", "application_version", "machine_uid", "nozzle_uid")},
        "project_source": "zorvik_native",
        "source_materials": [{"material_type": "PLA", "colour": "#112233"}, {"material_type": "PLA", "colour": "#445566"}]}),
    "target binding": lambda request, project: (
        without_matrix(project, ["100", "25", "12.5", "7e1", "-0", "-0", "-0", "2"]),
        {**request, "material_mode": "preserve_template"}),
    "kept hardware": lambda request, project: (
        without_matrix(project, ["100", "25", "12.5", "7e1", "-0", "-0", "-0", "2"]),
        {"slicer_id": request["slicer_id"], "application_version": request["application_version"],
         "hardware_mode": "preserve_source", "filament_slot_mode": "preserve",
         "source_materials": [{"material_type": "PLA", "colour": "#112233"}]}),
    "merge": lambda request, project: two_sources("BambuStudio")[2:0:-1],
}


# A negative zero load plus a negative zero unload is a negative zero cell, unlike the diagonal's.
FOUR_SLOTS = ["0", "170.0", "100.0", "102.0", "37.5", "0", "12.5", "14.5",
              "25.0", "70.0", "0", "2.0", "25.0", "70.0", "-0.0", "0"]


@pytest.mark.parametrize("road, matrix", [
    ("built-in", ["0", "280.0", "280.0", "0"]),
    ("target binding", FOUR_SLOTS),
    ("kept hardware", FOUR_SLOTS),
    # Pairs within one source keep its cells; pairs across the two sources take the defaults'.
    ("merge", ["0" if row == column else "280" if (row < 4) == (column < 4) else "280.0"
               for row in range(6) for column in range(6)]),
])
def test_text_overload_writes_a_built_matrix_as_compact_json(bambu, road, matrix):
    project, request = MATRIX_ROADS[road](*bambu)
    request_text = json.dumps(request)
    text = json.loads(zm.compose_project_settings(request_text) if project is None
                      else zm.compose_project_settings(json.dumps(project), request_text))["project_settings_json"]
    composed = json.loads(text)
    assert composed["flush_volumes_matrix"] == matrix
    assert text == json.dumps(composed, separators=(",", ":"), ensure_ascii=False)
