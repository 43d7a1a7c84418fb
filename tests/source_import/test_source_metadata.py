import json

import pytest
import zorvik_metadata as zm

from conftest import layout, model_xml, request, slice_info_xml
from template_members import prusa_project

BAMBU_MODEL = [("Application", "BambuStudio-02.08.02.61"), ("BambuStudio:3mfVersion", "1"),
               ("Title", "Coin & Cube"), ("Designer", "")]
BAMBU_HEADERS = [("X-BBL-Client-Type", "slicer"), ("X-BBL-Client-Version", "02.08.02.61")]

PROJECT = {
    "printer_model": "Bambu Lab P1S", "nozzle_diameter": ["0.4"], "curr_bed_type": "Cool Plate",
    "filament_colour": ["#0000FF", "#FFFFFF"], "filament_ids": ["GFL99", "GFL03"],
    "filament_settings_id": ["Generic PLA", "eSUN PLA+ @BBL X1C"],
}

MODEL_SETTINGS = """<?xml version="1.0" encoding="UTF-8"?>
<config>
  <plate>
    <metadata key="plater_id" value="1"/>
    <metadata key="locked" value="false"/>
    <model_instance>
      <metadata key="object_id" value="9"/>
      <metadata key="instance_id" value="0"/>
    </model_instance>
  </plate>
  <object id="9">
    <metadata key="name" value="coin"/>
    <metadata key="extruder" value="1"/>
    <metadata face_count="8278"/>
    <part id="1" subtype="normal_part">
      <metadata key="name" value="ring.stl"/>
      <metadata key="extruder" value="2"/>
      <mesh_stat face_count="1040" edges_fixed="0"/>
    </part>
    <part id="2" subtype="modifier_part">
      <metadata key="name">text body</metadata>
    </part>
  </object>
  <object>
    <p:metadata key="name" value="spare"/>
    <Metadata key="ignored" value="1"/>
  </object>
  <assemble/>
</config>
"""

PLACEMENT = json.dumps({"requires_manual_adjustment": True, "warning_code": " tower_outside_bed "})


def read(project=PROJECT, model_settings=MODEL_SETTINGS, slicer_id="BambuStudio", **members):
    text = project if isinstance(project, str) else json.dumps(project)
    return json.loads(zm.read_source_metadata(text, model_settings, request(slicer_id), **members))


def test_describes_a_saved_project_without_its_geometry():
    result = read(source_model_xml=model_xml(*BAMBU_MODEL), slice_info_xml=slice_info_xml(*BAMBU_HEADERS),
                  placement_json=PLACEMENT)
    assert result == {
        "project_settings": PROJECT,
        "slots": [
            {"material_id": "GFL99", "preview_color": "#0000FF", "slot_id": 0, "slot_name": "Slot 1"},
            {"material_id": "GFL03", "preview_color": "#FFFFFF", "slot_id": 1, "slot_name": "ring.stl"},
        ],
        "project_filament_count": 2,
        "source_slicer": "BambuStudio", "source_version": "02.08.02.61", "matches_selected_target_identity": True,
        "source_root_metadata": {"Application": "BambuStudio-02.08.02.61", "BambuStudio:3mfVersion": "1",
                                 "Title": "Coin & Cube", "Designer": ""},
        "model_settings": {
            "objects": [
                {"id": "9", "attributes": {"id": "9"},
                 "metadata": {"name": "coin", "extruder": "1"},
                 "parts": [
                     {"id": "1", "attributes": {"id": "1", "subtype": "normal_part"},
                      "metadata": {"name": "ring.stl", "extruder": "2"},
                      "mesh_stat": {"face_count": "1040", "edges_fixed": "0"}},
                     {"id": "2", "attributes": {"id": "2", "subtype": "modifier_part"},
                      "metadata": {"name": "text body"}, "mesh_stat": None},
                 ]},
                {"id": "", "attributes": {}, "metadata": {"name": "spare"}, "parts": []},
            ],
            "plates": [
                {"attributes": {}, "metadata": {"plater_id": "1", "locked": "false"},
                 "model_instances": [{"attributes": {}, "metadata": {"object_id": "9", "instance_id": "0"}}]},
            ],
        },
        "slice_headers": [{"key": "X-BBL-Client-Type", "value": "slicer"},
                          {"key": "X-BBL-Client-Version", "value": "02.08.02.61"}],
        "layout": layout(PROJECT, "BambuStudio"),
        "warnings": ["tower_outside_bed"],
    }


def test_optional_members_may_be_absent():
    result = read()
    assert {k: result[k] for k in ("source_root_metadata", "slice_headers", "warnings", "source_slicer",
                                   "source_version", "matches_selected_target_identity")} == {
        "source_root_metadata": {}, "slice_headers": [], "warnings": [], "source_slicer": None,
        "source_version": None, "matches_selected_target_identity": False}


@pytest.mark.parametrize("model_pairs, headers, matches", [
    (BAMBU_MODEL, BAMBU_HEADERS, True),
    (BAMBU_MODEL, [], True),  # missing slice headers do not count against the project
    (BAMBU_MODEL, [("X-BBL-Client-Version", "01.10.01.50")], False),
    ([("Application", "BambuStudio-01.10.01.50")], BAMBU_HEADERS, False),
    ([("Application", "BambuStudio-02.08.02.61"), ("BambuStudio:3mfVersion", "2")], BAMBU_HEADERS, False),
    ([("Application", "BambuStudio-02.08.02.61"), ("Application", "BambuStudio-02.08.02.62")], [], False),
    ([("BambuStudio:3mfVersion", "1")], BAMBU_HEADERS, False),  # no application to confirm
    ([("Application", "BambuStudio-02.08.02.61"), ("Designer", "someone")], [], True),  # not compared
])
def test_checks_the_identity_of_the_selected_target(model_pairs, headers, matches):
    result = read(source_model_xml=model_xml(*model_pairs), slice_info_xml=slice_info_xml(*headers))
    assert result["matches_selected_target_identity"] is matches


def test_an_empty_slice_header_in_the_dialect_is_never_compared():
    # OrcaSlicer's dialect leaves X-BBL-Client-Version empty.
    result = read(slicer_id="OrcaSlicer",
                  source_model_xml=model_xml(("Application", "BambuStudio-2.4.2"), ("OrcaSlicer", "2.4.2"),
                                             ("BambuStudio:3mfVersion", "1")),
                  slice_info_xml=slice_info_xml(("X-BBL-Client-Type", "slicer"), ("X-BBL-Client-Version", "9")))
    assert (result["source_slicer"], result["source_version"], result["matches_selected_target_identity"]) == (
        "OrcaSlicer", "2.4.2", True)


@pytest.mark.parametrize("members, message", [
    ({"source_model_xml": ""}, "The 3MF project contains invalid XML"),
    ({"slice_info_xml": "<config>"}, "The 3MF project contains invalid XML"),
])
def test_refuses_invalid_members(members, message):
    with pytest.raises(RuntimeError, match=f"^{message}$"):
        read(**members)


@pytest.mark.parametrize("project, model_settings, message", [
    ("[1]", MODEL_SETTINGS, r"Metadata/project_settings\.config must be a JSON object"),
    ("{", MODEL_SETTINGS, r"Metadata/project_settings\.config is invalid JSON: .*"),
    ({"filament_ids": "GFL99"}, MODEL_SETTINGS, r"project_settings\.filament_ids must be an array"),
    (PROJECT, "", r"Metadata/model_settings\.config is malformed"),
])
def test_reports_the_first_unreadable_member(project, model_settings, message):
    with pytest.raises(RuntimeError, match=f"^{message}$"):
        read(project, model_settings, source_model_xml="")


def test_slice_headers_are_found_at_any_depth():
    xml = ('<config><header_item key="top"/><header><header_item key="a" value="1">'
           '<header_item key="b"/></header_item></header><x:header_item key="c"/></config>')
    assert read(slice_info_xml=xml)["slice_headers"] == [{"key": "top"}, {"key": "a", "value": "1"}, {"key": "b"},
                                                         {"key": "c"}]


@pytest.mark.parametrize("placement, codes", [
    (PLACEMENT, ["tower_outside_bed"]),
    ({"requires_manual_adjustment": "no", "warning_code": "c"}, ["c"]),
    ({"requires_manual_adjustment": "", "warning_code": "c"}, ["c"]),
    ({"requires_manual_adjustment": 2, "warning_code": "c"}, ["c"]),
    ({"requires_manual_adjustment": [0], "warning_code": "c"}, ["c"]),
    ({"requires_manual_adjustment": {"a": 1}, "warning_code": "c"}, ["c"]),
    ({"requires_manual_adjustment": 0, "warning_code": "c"}, []),
    ({"requires_manual_adjustment": 0.0, "warning_code": "c"}, []),
    ({"requires_manual_adjustment": False, "warning_code": "c"}, []),
    ({"requires_manual_adjustment": None, "warning_code": "c"}, []),
    ({"requires_manual_adjustment": [], "warning_code": "c"}, []),
    ({"warning_code": "c"}, []),
    ({"requires_manual_adjustment": True, "warning_code": " \t\n"}, []),
    ({"requires_manual_adjustment": True, "warning_code": 7}, []),
    ({"requires_manual_adjustment": True}, []),
    ("[1]", []), ("{", []), ("", []), (None, []),
])
def test_reads_placement_warnings(placement, codes):
    text = placement if placement is None or isinstance(placement, str) else json.dumps(placement)
    assert json.loads(zm.read_placement_warnings(text)) == codes
    assert read(placement_json=text)["warnings"] == codes


MODEL_WITH_OBJECTS = """<?xml version="1.0" encoding="UTF-8"?>
<model unit="millimeter" xmlns="http://schemas.microsoft.com/3dmanufacturing/core/2015/02">
 <metadata name="Application">BambuStudio-02.08.02.61</metadata>
 <resources>
  <object id="1" type="model">
   <metadata name="name" type="xs:string">Cube</metadata>
   <metadata name="note">a &amp; b</metadata>
   <mesh><vertices/></mesh>
  </object>
  <object id="2" type="model"/>
 </resources>
 <p:resources>
  <p:object id="1"><p:metadata name="copy"/></p:object>
  <Object id="9"/>
 </p:resources>
 <build/>
</model>
"""


def test_reads_object_metadata_of_a_model():
    assert json.loads(zm.read_model_object_metadata(MODEL_WITH_OBJECTS)) == [
        {"id": "1", "metadata": [{"name": "name", "type": "xs:string", "value": "Cube"},
                                 {"name": "note", "type": "", "value": "a & b"}]},
        {"id": "2", "metadata": []},
        {"id": "1", "metadata": [{"name": "copy", "type": "", "value": ""}]},
    ]


@pytest.mark.parametrize("xml", ["", "<model>", "text"])
def test_refuses_a_malformed_model(xml):
    with pytest.raises(RuntimeError, match=r"^Source object model XML is malformed$"):
        zm.read_model_object_metadata(xml)


def test_root_metadata_keeps_values_as_written():
    xml = ('<model><metadata name="Description">\n  two\n  lines\n</metadata>'
           '<metadata key="k" name="n" value="v"/><metadata name="Title" value="a"/><metadata name="Title">b</metadata>'
           '<metadata value="lost"/></model>')
    assert read(source_model_xml=xml)["source_root_metadata"] == {
        "Description": "\n  two\n  lines\n", "k": "v", "Title": "b"}



def test_reads_a_prusa_slicer_native_project():
    project = prusa_project()
    project["objects"] = [{"name": "cube", "volumes": []}]
    model = model_xml(("Application", "PrusaSlicer-3.0.0-alpha12"), ("slic3rpe:Version3mf", "1"))
    # Model settings and slice information are not read: invalid texts pass and give no headers.
    result = read(project, "<config>", "PrusaSlicer", source_model_xml=model, slice_info_xml="<config>",
                  placement_json=PLACEMENT)
    assert result == {
        "project_settings": project,
        "slots": [{"material_id": "prusament-pla", "preview_color": "#FF8000", "slot_id": 0,
                   "slot_name": "Prusament PLA"}],
        "project_filament_count": 1,
        "source_slicer": "PrusaSlicer", "source_version": "3.0.0-alpha12", "matches_selected_target_identity": True,
        "source_root_metadata": {"Application": "PrusaSlicer-3.0.0-alpha12", "slic3rpe:Version3mf": "1"},
        "model_settings": {"objects": [{"name": "cube", "volumes": []}], "plates": []},
        "slice_headers": [],
        "layout": layout(project, "PrusaSlicer"),
        "warnings": ["tower_outside_bed"],
    }
    assert {k: result["layout"][k] for k in ("printer_model", "bed_type", "printable_area", "nozzle_diameters")} == {
        "printer_model": "MK4S", "bed_type": "satin", "nozzle_diameters": [0.4],
        "printable_area": [[0.0, 0.0], [250.0, 0.0], [250.0, 210.0], [0.0, 210.0]]}
    assert json.loads(zm.extract_source_material_slots(json.dumps(project), "", request("PrusaSlicer"))) == \
        result["slots"]
    del project["objects"]
    with pytest.raises(RuntimeError, match=r"^\[json\.exception\.out_of_range\.403\] key 'objects' not found$"):
        read(project, "", "PrusaSlicer")
    with pytest.raises(RuntimeError, match=r"^The 3MF project contains invalid XML$"):
        read(prusa_project(), "", "PrusaSlicer", source_model_xml="")
