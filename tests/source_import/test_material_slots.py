import json

import pytest
import zorvik_metadata as zm

from conftest import model_settings, request, slots

EMPTY_CONFIG = '<?xml version="1.0" encoding="UTF-8"?>\n<config>\n</config>\n'


def record(slot_id, slot_name, preview_color="#CCCCCC", material_id=None):
    return {"slot_id": slot_id, "slot_name": slot_name, "preview_color": preview_color,
            "material_id": material_id or f"GFA{slot_id:02d}"}


def test_names_the_settings_parts_of_the_target():
    assert json.loads(zm.source_material_settings_parts(request("OrcaSlicer", "2.4.2"))) == {
        "model_settings": "Metadata/model_settings.config", "project_settings": "Metadata/project_settings.config"}


def test_reads_the_slots_of_a_saved_multicolour_project():
    project = {
        "filament_colour": ["#0000FF", "#FFFFFF", "#8e9089", "#000000"],
        "filament_ids": ["GFL99", "GFL03", "GFA00", "GFA00"],
        "filament_settings_id": ["Generic PLA", "eSUN PLA+ @BBL X1C", "Bambu PLA Basic @BBL X1C",
                                 "Bambu PLA Basic @BBL X1C"],
    }
    xml = model_settings(("part1.stl", 1), ("part2.stl", 2), ("part3.stl", 2), ("part4.stl", 4))
    assert slots(project, xml) == [
        record(0, "part1.stl", "#0000FF", "GFL99"), record(1, "part2.stl", "#FFFFFF", "GFL03"),
        record(2, "Slot 3", "#8E9089", "GFA00"), record(3, "part4.stl", "#000000", "GFA00")]


def test_a_project_without_slot_arrays_has_one_slot():
    assert slots({}, EMPTY_CONFIG) == [record(0, "Slot 1")]
    assert slots({"filament_colour": None}, EMPTY_CONFIG) == [record(0, "Slot 1")]


def test_material_ids_fall_back_to_settings_names_then_numbered_defaults():
    assert [s["material_id"] for s in slots({"filament_colour": ["#000000"] * 12}, EMPTY_CONFIG)] == [
        f"GFA{i:02d}" for i in range(12)]
    project = {"filament_ids": ["", "PLA-1", 5, None], "filament_settings_id": ["Generic PLA", "x", "y"]}
    assert [s["material_id"] for s in slots(project, EMPTY_CONFIG)] == ["Generic PLA", "PLA-1", "5", "GFA03"]
    many = slots({}, model_settings(("Far", 101)))
    assert (len(many), many[100]) == (101, record(100, "Far", material_id="GFA100"))


def test_a_part_can_name_a_slot_beyond_the_project_arrays():
    assert slots({"filament_colour": ["#FFFFFF"]}, model_settings(("Body", 3))) == [
        record(0, "Slot 1", "#FFFFFF"), record(1, "Slot 2"), record(2, "Body")]


@pytest.mark.parametrize("extruder, names", [
    (" +2 ", ["Slot 1", "Body"]),
    ("\t1\n", ["Body"]),
    ("0", ["Slot 1"]), ("-1", ["Slot 1"]), ("2.0", ["Slot 1"]), ("abc", ["Slot 1"]), ("+-2", ["Slot 1"]),
    ("", ["Slot 1"]), ("99999999999999999999", ["Slot 1"]),
])
def test_reads_extruder_numbers(extruder, names):
    assert [s["slot_name"] for s in slots({}, model_settings(("Body", extruder)))] == names


def test_the_first_part_names_its_slot_and_the_last_name_of_a_part_counts():
    xml = model_settings(("Early", 1), ("Late", 1))
    assert [s["slot_name"] for s in slots({}, xml)] == ["Early"]
    xml = ('<config><object id="1"><part id="1"><metadata key="name" value="First"/>'
           '<metadata key="extruder" value="1"/><metadata key="name" value="Second"/></part></object></config>')
    assert [s["slot_name"] for s in slots({}, xml)] == ["Second"]
    # An empty name claims the slot, which then keeps its default name.
    xml = model_settings(("", 1), ("Named", 1))
    assert [s["slot_name"] for s in slots({}, xml)] == ["Slot 1"]


def test_only_part_elements_and_their_own_metadata_name_slots():
    xml = ('<config>'
           '<ns:part><metadata key="name" value="A"/><metadata key="extruder" value="1"/></ns:part>'
           '<Part><metadata key="name" value="B"/><metadata key="extruder" value="1"/></Part>'
           '<part><group><metadata key="name" value="C"/><metadata key="extruder" value="1"/></group></part>'
           '<part><metadata name="name" value="D"/><metadata key="extruder" value="1"/></part>'
           '<object><volume><part><metadata key="extruder" value="2"/><metadata key="name" value="Deep"/></part>'
           '</volume></object>'
           '</config>')
    assert [s["slot_name"] for s in slots({}, xml)] == ["Slot 1", "Deep"]


@pytest.mark.parametrize("colour, preview", [
    ("ff8800", "#FF8800"), ("  #a1b2c3 ", "#A1B2C3"), ("#abc", "#CCCCCC"), ("##abcde", "##ABCDE"),
    ("", "#CCCCCC"), ("   ", "#CCCCCC"), ("#zzzzzz", "#ZZZZZZ"), ("#FF8800FF", "#CCCCCC"), (255, "#CCCCCC"),
    (None, "#CCCCCC"),
])
def test_normalises_preview_colours(colour, preview):
    assert slots({"filament_colour": [colour]}, EMPTY_CONFIG)[0]["preview_color"] == preview


@pytest.mark.parametrize("project, model_xml, message", [
    ("{", EMPTY_CONFIG, r"Metadata/project_settings\.config is invalid JSON: \[json\.exception\.parse_error\.101\] .*"),
    ("[]", EMPTY_CONFIG, r"Metadata/project_settings\.config must be a JSON object"),
    ('{"filament_colour": "#FFFFFF"}', EMPTY_CONFIG, r"project_settings\.filament_colour must be an array"),
    ('{"filament_ids": {}}', EMPTY_CONFIG, r"project_settings\.filament_ids must be an array"),
    ('{"filament_settings_id": 1}', EMPTY_CONFIG, r"project_settings\.filament_settings_id must be an array"),
    ("{}", "", r"Metadata/model_settings\.config is malformed"),
    ("{}", "<config>", r"Metadata/model_settings\.config is malformed"),
    ("{}", "<!-- only a comment -->", r"Metadata/model_settings\.config is malformed"),
])
def test_refuses_unreadable_members(project, model_xml, message):
    with pytest.raises(ValueError, match=f"^{message}$"):
        zm.extract_source_material_slots(project, model_xml, request("BambuStudio"))


def test_slot_counts_are_bounded():
    assert len(slots({}, model_settings(("Last", 256)))) == 256
    with pytest.raises(ValueError, match=r"^Metadata/model_settings\.config part extruder must be at most 256$"):
        slots({}, model_settings(("Far", 257)))
    with pytest.raises(ValueError, match=r"^project_settings\.filament_colour must not hold more than 256 "
                                         r"material slots$"):
        slots({"filament_colour": ["#FFFFFF"] * 257}, EMPTY_CONFIG)


def test_an_incomplete_target_fails_before_the_project_is_read(crafted_data):
    dialect = {"settings_parts": {"model_settings": "Metadata/model_settings.config"}}
    records = crafted_data({
        "translations/targets/a.json": {"target_contract": {"slicer_id": "A", "application_version": "1"},
                                        "package_dialect": dialect},
        "translations/targets/b.json": {"target_contract": {"slicer_id": "B", "application_version": "1"}},
        "translations/targets/c.json": {"target_contract": {"slicer_id": "C", "application_version": "1"},
                                        "package_dialect": {"settings_parts": []}},
        "translations/targets/d.json": {"target_contract": {"slicer_id": "D", "application_version": "1"},
                                        "package_dialect": {"settings_parts": {"model_settings": ""}}},
    }, [
        ("source_material_settings_parts", request("A")),
        ("extract_source_material_slots", "{}", EMPTY_CONFIG, request("A")),
        ("extract_source_material_slots", "not json", "", request("B")),
        ("source_material_settings_parts", request("C")),
        ("source_material_settings_parts", request("D")),
    ])
    parts = "target.package_dialect.settings_parts"
    assert records == [
        {"error": "ValueError", "message": f"{parts}.project_settings must be non-empty text"},
        {"error": "ValueError", "message": f"{parts}.project_settings must be non-empty text"},
        {"error": "ValueError", "message": "target.package_dialect must be an object"},
        {"error": "ValueError", "message": f"{parts} must be an object"},
        {"error": "ValueError", "message": f"{parts}.model_settings must be non-empty text"},
    ]
