"""The whole package description of one realistic request, field by field, in both call forms."""
import json

import pytest
import zorvik_metadata as zm

from compose_inputs import part, plain_request, project

PROJECT_TEXT = (
    '{ "layer_height": "0.2",\n  "filament_settings_id": ["Bambu PLA Basic @BBL X1C", "Bambu PETG HF @BBL X1C"],\n'
    '  "curr_bed_type": "Textured PEI Plate" }'
)

REQUEST = plain_request(
    parts=[part(3, 0, name="body.stl"), part(4, 1, name="logo & text.stl", source_volume_id=1, source_offset_z="10.5")],
    component_inputs={
        "plate_summary": {
            "bbox_all": [10, 20, 30, 60], "filament_colors": ["#FFFFFF", "#0000FF"], "layer_height": 0.2,
            "nozzle_diameter": 0.4, "name": "cube", "bed_type": "textured_plate",
        },
        "wipe_tower_placement": {"plates": [{"plate_index": 0, "x_mm": 165.0, "y_mm": 220.5}]},
        "layer_config_ranges": {"model_index": 1, "ranges": [{"min_z": 2, "max_z": 5, "infill_density_percent": 40}]},
    },
)

MODEL_SETTINGS = """<?xml version="1.0" encoding="UTF-8"?>
<config>
    <object id="2">
        <metadata key="extruder" value="1"/>
        <part id="3" subtype="normal_part">
            <metadata key="name" value="body.stl"/>
            <metadata key="matrix" value="1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1"/>
            <metadata key="source_file" value="models/cube.stl"/>
            <metadata key="source_object_id" value="0"/>
            <metadata key="source_volume_id" value="0"/>
            <metadata key="source_offset_x" value="0"/>
            <metadata key="source_offset_y" value="0"/>
            <metadata key="source_offset_z" value="10"/>
            <metadata key="extruder" value="1"/>
            <mesh_stat edges_fixed="0" degenerate_facets="0" facets_removed="0" facets_reversed="0" backwards_edges="0"/>
        </part>
        <part id="4" subtype="normal_part">
            <metadata key="name" value="logo &amp; text.stl"/>
            <metadata key="matrix" value="1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1"/>
            <metadata key="source_file" value="models/cube.stl"/>
            <metadata key="source_object_id" value="0"/>
            <metadata key="source_volume_id" value="1"/>
            <metadata key="source_offset_x" value="0"/>
            <metadata key="source_offset_y" value="0"/>
            <metadata key="source_offset_z" value="10.5"/>
            <metadata key="extruder" value="2"/>
            <mesh_stat edges_fixed="0" degenerate_facets="0" facets_removed="0" facets_reversed="0" backwards_edges="0"/>
        </part>
    </object>
    <plate>
        <metadata key="plater_id" value="1"/>
        <metadata key="plater_name" value=""/>
        <metadata key="locked" value="false"/>
        <metadata key="bed_type" value="Textured PEI Plate"/>
        <metadata key="filament_map_mode" value="Auto For Flush"/>
        <metadata key="pick_file" value="Metadata/pick_1.png"/>
        <metadata key="thumbnail_file" value="Metadata/plate_1.png"/>
        <metadata key="thumbnail_no_light_file" value="Metadata/plate_no_light_1.png"/>
        <metadata key="top_file" value="Metadata/top_1.png"/>
        <model_instance>
            <metadata key="object_id" value="2"/>
            <metadata key="instance_id" value="0"/>
            <metadata key="identify_id" value="101"/>
        </model_instance>
    </plate>
</config>
"""

SLICE_INFO = """<?xml version="1.0" encoding="UTF-8"?>
<config>
    <header>
        <header_item key="X-BBL-Client-Type" value="slicer"/>
        <header_item key="X-BBL-Client-Version" value="02.08.02.61"/>
    </header>
</config>
"""

PLATE_SUMMARY = {
    "bbox_all": [10, 20, 30, 60],
    "bbox_objects": [{"area": 800.0, "bbox": [10, 20, 30, 60], "id": 1, "layer_height": 0.2, "name": "cube"}],
    "bed_type": "textured_plate", "filament_colors": ["#FFFFFF", "#0000FF"], "filament_ids": [0, 1],
    "first_extruder": 0, "first_layer_time": 0.0, "is_seq_print": False, "nozzle_diameter": 0.4, "version": 2,
}

CUT_INFORMATION = """<?xml version="1.0" encoding="utf-8"?>
<objects>
    <object id="2">
        <cut_id id="0" check_sum="1" connectors_cnt="0"/>
    </object>
</objects>
"""

CUSTOM_GCODE = """<?xml version="1.0" encoding="utf-8"?>
<custom_gcodes_per_layer>
    <plate>
        <plate_info id="1"/>
        <mode value="SingleExtruder"/>
    </plate>
</custom_gcodes_per_layer>
"""

LAYER_RANGES = """<?xml version="1.0" encoding="UTF-8"?>
<objects>
    <object id="1">
        <range min_z="2" max_z="5">
            <option opt_key="layer_height">0.20000000000000001</option>
            <option opt_key="sparse_infill_density">40%</option>
        </range>
    </object>
</objects>
"""

XML = "application/xml"
PNG = "image/png"
RESOURCES = [
    ("thumbnail", "Metadata/plate_1.png"), ("thumbnail_no_light", "Metadata/plate_no_light_1.png"),
    ("top_thumbnail", "Metadata/top_1.png"), ("pick_thumbnail", "Metadata/pick_1.png"),
    ("small_thumbnail", "Metadata/plate_1_small.png"),
]


def check_description(description, project_content):
    parts = description["parts"]
    assert [(p["role"], p["path"], p["media_type"]) for p in parts] == [
        ("model_settings", "Metadata/model_settings.config", XML),
        ("project_settings", "Metadata/project_settings.config", XML),
        ("slice_info", "Metadata/slice_info.config", XML),
        ("plate_summary", "Metadata/plate_1.json", "application/json"),
        ("wipe_tower_placement", "Metadata/wipe_tower_placement.json", "application/json"),
        ("filament_sequence", "Metadata/filament_sequence.json", "application/json"),
        ("cut_information", "Metadata/cut_information.xml", XML),
        ("custom_gcode_per_layer", "Metadata/custom_gcode_per_layer.xml", XML),
        ("layer_config_ranges", "Metadata/layer_config_ranges.xml", XML),
    ] + [(role, path, PNG) for role, path in RESOURCES]
    contents = [p.get("content") for p in parts[:9]]
    assert contents[0] == MODEL_SETTINGS
    assert contents[1] == project_content
    assert contents[2] == SLICE_INFO
    assert json.loads(contents[3]) == PLATE_SUMMARY
    assert contents[3].startswith('{\n  "bbox_all": [\n    10,') and '"first_layer_time": 0.0' in contents[3]
    assert contents[4] == '{\n  "plates": [\n    {\n      "plate_index": 0,\n      "x_mm": 165.0,\n      "y_mm": 220.5\n    }\n  ]\n}'
    assert contents[5] == '{"plate_1":{"sequence":[]}}'
    assert contents[6] == CUT_INFORMATION
    assert contents[7] == CUSTOM_GCODE
    assert contents[8] == LAYER_RANGES
    for resource in parts[9:]:
        assert resource == {"role": resource["role"], "path": resource["path"], "media_type": PNG,
                            "resource_role": resource["role"]}

    assert description["relationships"] == [
        {"id": "rel-2", "source": "", "target": "/Metadata/plate_1.png",
         "type": "http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail"},
        {"id": "rel-5", "source": "", "target": "/Metadata/plate_1_small.png",
         "type": "http://schemas.bambulab.com/package/2021/cover-thumbnail-small"},
    ]
    assert description["content_types"] == [
        {"extension": "rels", "media_type": "application/vnd.openxmlformats-package.relationships+xml"},
        {"extension": "model", "media_type": "application/vnd.ms-package.3dmanufacturing-3dmodel+xml"},
        {"extension": "png", "media_type": "image/png"},
        {"extension": "gcode", "media_type": "text/x.gcode"},
    ]
    root = description["root_model"]
    assert root["namespaces"] == [
        {"prefix": "BambuStudio", "uri": "http://schemas.bambulab.com/package/2021"},
        {"prefix": "p", "uri": "http://schemas.microsoft.com/3dmanufacturing/production/2015/06"},
    ]
    assert root["metadata"][:2] == [
        {"name": "Application", "value": "BambuStudio-02.08.02.61"}, {"name": "BambuStudio:3mfVersion", "value": "1"},
    ]
    assert len(root["metadata"]) == 12
    assert root["external_metadata"] == [
        {"name": "Title", "value": ""}, {"name": "Designer", "value": ""},
        {"name": "Description", "value": ""}, {"name": "License", "value": ""},
    ]
    assert root["merge_policy"] == "target_application_first_source_rest"
    assert description["settings_parts"] == {
        "model_settings": "Metadata/model_settings.config", "project_settings": "Metadata/project_settings.config",
        "slice_info": "Metadata/slice_info.config",
    }
    assert description["project_bed_type"] == description["model_settings_bed_type"] == "Textured PEI Plate"
    assert sorted(description) == [
        "content_types", "model_settings_bed_type", "parts", "project_bed_type", "relationships", "root_model",
        "settings_parts",
    ]


def test_text_form_keeps_the_project_text_as_received():
    text = zm.compose_model_metadata(PROJECT_TEXT, json.dumps(REQUEST))
    assert text == json.dumps(json.loads(text), separators=(",", ":"), sort_keys=True, ensure_ascii=False)
    check_description(json.loads(text), PROJECT_TEXT)


def test_dict_form_gives_the_same_description():
    description = zm.compose_model_metadata(project(), REQUEST)
    assert isinstance(description, dict)
    check_description(description, json.dumps(project(), separators=(",", ":"), sort_keys=True))


@pytest.mark.parametrize("keyword_call", [True, False])
def test_keyword_names(keyword_call):
    if keyword_call:
        description = zm.compose_model_metadata(project_json=PROJECT_TEXT, request_json=json.dumps(REQUEST))
        assert json.loads(description)["parts"][1]["content"] == PROJECT_TEXT
    else:
        description = zm.compose_model_metadata(project=project(), request=REQUEST)
        assert description["project_bed_type"] == "Textured PEI Plate"
