"""Requests with `objects`: the model settings, layer ranges, cut information and build items of merged sources."""
import json

import pytest
import zorvik_metadata as zm

from compose_inputs import (
    ORDINARY_TARGETS, compose, content, merged_object, merged_request, parts_by_role, project, source_model_settings,
)

SOURCE_RANGES = """<?xml version="1.0"?>
<objects>
 <object id="1">
  <range min_z="0" max_z="2">
   <option opt_key="extruder">2</option>
   <option opt_key="layer_height">0.1</option>
  </range>
  <range min_z="2" max_z="3">
   <option opt_key="extruder">0</option>
  </range>
 </object>
 <object id="2"><range min_z="5" max_z="6"/></object>
</objects>
"""

MERGED_SETTINGS = """<?xml version="1.0" encoding="UTF-8"?>
<config>
    <object id="10">
        <metadata key="name" value="coin"/>
        <metadata key="extruder" value="2"/>
        <part id="20" subtype="normal_part">
            <metadata key="name" value="part1.stl"/>
            <metadata key="extruder" value="2"/>
        </part>
        <part id="21" subtype="normal_part">
            <metadata key="name" value="part2.stl"/>
            <metadata key="extruder" value="1"/>
        </part>
        <metadata face_count="8278"/>
        <metadata key="ziprel_merged_slots_json" value="[{&quot;color&quot;:&quot;#FFF&quot;,&quot;slot&quot;:0},{&quot;slot&quot;:1}]"/>
    </object>
    <object id="11">
        <metadata key="name" value="coin"/>
        <metadata key="extruder" value="2"/>
        <part id="30" subtype="normal_part">
            <metadata key="name" value="part2.stl"/>
            <metadata key="extruder" value="2"/>
        </part>
        <metadata face_count="5"/>
        <metadata key="ziprel_merged_slots_json" value="[{&quot;a&quot;:1}]"/>
    </object>
    <plate>
        <metadata key="plater_id" value="1"/>
        <metadata key="locked" value="false"/>
        <metadata key="thumbnail_file" value="Metadata/plate_1.png"/>
        <metadata key="gcode_file" value="Metadata/plate_1.gcode"/>
        <metadata key="bed_type" value="Textured PEI Plate"/>
        <metadata key="thumbnail_no_light_file" value="Metadata/plate_no_light_1.png"/>
        <metadata key="top_file" value="Metadata/top_1.png"/>
        <metadata key="pick_file" value="Metadata/pick_1.png"/>
        <model_instance>
            <metadata key="object_id" value="10"/>
            <metadata key="instance_id" value="0"/>
            <metadata key="identify_id" value="151"/>
        </model_instance>
        <model_instance>
            <metadata key="object_id" value="11"/>
            <metadata key="instance_id" value="0"/>
            <metadata key="identify_id" value="152"/>
        </model_instance>
    </plate>
    <assemble>
        <assemble_item object_id="10" instance_id="0" transform="1 0 0 0 1 0 0 0 1 0 0 2.5" offset="0 0 0"/>
        <assemble_item object_id="11" instance_id="0" transform="0.5 0 0 0 1 0 0 0 1 10.25 0 0" offset="1 2 3"/>
    </assemble>
</config>
"""

MERGED_RANGES = """<?xml version="1.0" encoding="UTF-8"?>
<objects>
    <object id="2">
        <range min_z="0" max_z="2">
            <option opt_key="extruder">2</option>
            <option opt_key="layer_height">0.1</option>
        </range>
        <range min_z="2" max_z="3">
            <option opt_key="extruder">0</option>
        </range>
    </object>
</objects>
"""


def without_plate(xml):
    return xml.replace("<plate>", "<plate_x>").replace("</plate>", "</plate_x>")


def refusal(request, settings=None):
    with pytest.raises(ValueError) as caught:
        zm.compose_model_metadata(json.dumps(settings or project()), json.dumps(request))
    return str(caught.value)


def test_two_sources_merge_into_one_package():
    second = merged_object(
        2, 11, ((30, 2),), source_model_settings_xml=without_plate(source_model_settings(object_extruder="2")),
        source_slot_output_indexes=[0, 1], source_slots=[{"a": 1}], face_count=5, source_model_index=1,
        source_layer_config_ranges_xml=SOURCE_RANGES, transform=[0.5, 0, 0, 0, 1, 0, 0, 0, 1, 10.25, 0, 0],
        offset_mm=[1, 2, 3.0],
    )
    first = merged_object(source_slots=[{"slot": 0, "color": "#FFF"}, {"slot": 1}])
    request = merged_request([first, second], output_options={"emit_ziprel_merged_slots_json": True})
    description = compose(project(), request)
    assert content(description, "model_settings") == MERGED_SETTINGS
    assert content(description, "layer_config_ranges") == MERGED_RANGES
    assert content(description, "cut_information") == (
        '<?xml version="1.0" encoding="utf-8"?>\n<objects>\n'
        '    <object id="1">\n        <cut_id id="0" check_sum="1" connectors_cnt="0"/>\n    </object>\n'
        '    <object id="2">\n        <cut_id id="0" check_sum="1" connectors_cnt="0"/>\n    </object>\n'
        "</objects>\n"
    )
    assert description["build_items"] == [
        {"assembly_id": 10, "model_index": 1, "object_ids": [20, 21], "offset": "0 0 0",
         "properties": {"printable": "1"}, "transform": "1 0 0 0 1 0 0 0 1 0 0 2.5"},
        {"assembly_id": 11, "model_index": 2, "object_ids": [30], "offset": "1 2 3",
         "properties": {"printable": "1"}, "transform": "0.5 0 0 0 1 0 0 0 1 10.25 0 0"},
    ]
    assert [p["role"] for p in description["parts"][:9]] == [
        "model_settings", "project_settings", "slice_info", "filament_sequence", "cut_information",
        "custom_gcode_per_layer", "layer_config_ranges", "thumbnail", "thumbnail_no_light",
    ]


def test_flag_clear_drops_merged_slots_and_keeps_face_counts():
    xml = source_model_settings().replace(
        '<metadata key="extruder" value="1"/>\n    <part',
        '<metadata key="extruder" value="1"/>\n    <metadata face_count="77"/>\n'
        '    <metadata key="ziprel_merged_slots_json" value="old"/>\n    <part', 1)
    settings = content(compose(project(), merged_request([merged_object(source_model_settings_xml=xml)])), "model_settings")
    assert "ziprel_merged_slots_json" not in settings
    assert '<metadata face_count="77"/>' in settings and "8278" not in settings


@pytest.mark.parametrize("members, message", [
    ({"source_slot_output_indexes": [2, 0]}, "request.objects[0] has no output slot for its default extruder"),
    ({"source_slot_output_indexes": [2, 2], "default_slot_output_index": 1},
     "request.objects[0] maps an extruder outside the final project slots"),
    ({"source_slot_output_indexes": [3, 0], "default_slot_output_index": 1},
     "request.objects[0] maps an extruder outside the final project slots"),
    ({"source_slot_output_indexes": [2, 0], "default_slot_output_index": 1,
      "source_model_settings_xml": source_model_settings(part_extruders=(("1", None), ("2", "2")))},
     "request.objects[0].parts[0] relies on an excluded source object default extruder"),
    ({"source_slot_output_indexes": [1]}, "request.objects[0] has an unmapped source extruder 2"),
    ({"source_model_settings_xml": source_model_settings(object_extruder="0")},
     "request.objects[0] has an unmapped source extruder 0"),
    ({"source_model_settings_xml": source_model_settings(object_extruder="+1")},
     "request.objects[0] has an unmapped source extruder +1"),
    ({"source_model_settings_xml": source_model_settings(object_extruder=" 1")},
     "request.objects[0] has an unmapped source extruder  1"),
    ({"source_model_settings_xml": source_model_settings(object_extruder="99999999999999999999")},
     "request.objects[0] has an unmapped source extruder 99999999999999999999"),
    ({"source_model_settings_xml": source_model_settings().replace('key="extruder" value="1"', 'key="extruder"', 1)},
     "request.objects[0] has an empty extruder mapping"),
    ({"source_model_settings_xml": "<config><object id='9'>"},
     "request.objects[0] has invalid Metadata/model_settings.config"),
    ({"source_model_settings_xml": "<config>" + "<a>" * 200 + "</a>" * 200 + "</config>"},
     "request.objects[0] has invalid Metadata/model_settings.config"),
    ({"source_assembly_id": 7}, "request.objects[0] source object was not found in model_settings.config"),
    ({"source_model_settings_xml": source_model_settings(object_id="09")},
     "request.objects[0] source object was not found in model_settings.config"),
    ({"source_model_settings_xml": without_plate(source_model_settings())},
     "request.objects[0] source model_settings.config has no plate"),
    ({"parts": ((20, 3),)},
     "request.objects[0].parts[0] was not found in source model_settings.config"),
    ({"source_root_metadata": {"Application": "BambuStudio-01.10.01.50"}},
     "request.objects[0] source identity does not match target Application=BambuStudio-02.08.02.61"),
    ({"source_root_metadata": {}},
     "request.objects[0] source identity does not match target Application=BambuStudio-02.08.02.61"),
    ({"source_layer_config_ranges_xml": "<objects><object id='1'>"},
     "request.objects[0] has invalid Metadata/layer_config_ranges.xml"),
])
def test_merged_object_refusals(members, message):
    assert refusal(merged_request([merged_object(**members)])) == message


def test_excluded_default_extruder_takes_the_default_slot():
    xml = source_model_settings(part_extruders=(("1", "2"),))
    request = merged_request([merged_object(parts=((20, 1),), source_slot_output_indexes=[2, 0],
                                            default_slot_output_index=1, source_model_settings_xml=xml)])
    settings = content(compose(project(), request), "model_settings")
    # the only part's own extruder (source 2 -> slot 0) becomes the object's
    assert settings.count('<metadata key="extruder" value="1"/>') == 2
    missing = merged_object(source_model_settings_xml=source_model_settings(object_extruder=None),
                            source_slot_output_indexes=[1, 1], default_slot_output_index=0)
    settings = content(compose(project(), merged_request([missing])), "model_settings")
    assert '<metadata face_count="8278"/>' in settings
    assert settings.index('<metadata key="extruder" value="1"/>') < settings.index("<part id=")


def test_plate_model_fields_follow_the_emitted_resources():
    request = merged_request([merged_object()], resource_roles=["top_thumbnail"])
    settings = content(compose(project(), request), "model_settings")
    assert "thumbnail_file" not in settings and '<metadata key="top_file" value="Metadata/top_1.png"/>' in settings


@pytest.mark.parametrize("members, message", [
    ({"model_index": 2}, "request.objects[0].model_index must match final build order"),
    ({"transform": [1] * 11}, "request.objects[0].transform must contain exactly 12 numeric values"),
    ({"source_slot_output_indexes": [1.0]}, "request.objects[0].source_slot_output_indexes must contain indexes"),
])
def test_object_records_are_checked_before_writing(members, message):
    assert refusal(merged_request([merged_object(**members)])) == message


def test_any_number_of_objects_merge():
    objects = [merged_object(i + 1, 1000 + i, ((2000 + i, 1),)) for i in range(300)]
    description = compose(project(), merged_request(objects))
    assert [item["assembly_id"] for item in description["build_items"]] == list(range(1000, 1300))
    assert content(description, "model_settings").count("<model_instance>") == 300


def test_merged_request_needs_objects_and_source_slots_for_the_flag():
    assert refusal(merged_request([])) == "request.objects must be a non-empty array"
    request = merged_request([merged_object()], output_options={"emit_ziprel_merged_slots_json": True})
    assert refusal(request) == "request.objects[0] is missing required field 'source_slots'"


@pytest.mark.parametrize("target", ORDINARY_TARGETS, ids=[t[0] for t in ORDINARY_TARGETS])
def test_layer_range_extruders_map_to_output_slots(target):
    ranges = ('<objects><object id="1"><range min_z="0" max_z="1"><option opt_key="extruder">2</option>'
              '<option opt_key="extruder">0</option></range></object></objects>')
    request = merged_request([merged_object(target=target, source_slot_output_indexes=[0, 2],
                                            default_slot_output_index=0, source_layer_config_ranges_xml=ranges,
                                            source_model_settings_xml=source_model_settings(part_extruders=(("1", "1"), ("2", "1"))))],
                             target)
    settings = project(filament_settings_id=["a", "b", "c"])
    text = content(compose(settings, request), "layer_config_ranges")
    assert '<option opt_key="extruder">3</option>\n            <option opt_key="extruder">0</option>' in text
    request["objects"][0]["source_slot_output_indexes"] = [0, 3]
    assert refusal(request, settings) == "request.objects[0] layer range references an excluded source slot"


def test_merged_layer_ranges_without_matching_source_write_no_part():
    request = merged_request([merged_object(source_model_index=2, source_layer_config_ranges_xml=SOURCE_RANGES.replace(
        '<object id="2"><range min_z="5" max_z="6"/></object>', ""))])
    assert "layer_config_ranges" not in parts_by_role(compose(project(), request))


def test_the_first_source_part_of_an_id_is_copied():
    xml = source_model_settings(part_extruders=(("1", "1"), ("1", "2"), ("2", "2")))
    request = merged_request([merged_object(parts=((20, 1),), source_model_settings_xml=xml)])
    settings = content(compose(project(), request), "model_settings")
    assert settings.count("<part id=") == 1
    assert '<part id="20" subtype="normal_part">\n            <metadata key="name" value="part1.stl"/>\n' \
           '            <metadata key="extruder" value="2"/>' in settings


def test_merged_slots_text_replacing_a_source_value_must_be_xml_text():
    xml = source_model_settings().replace(
        '<metadata key="extruder" value="1"/>\n    <part',
        '<metadata key="extruder" value="1"/>\n    <metadata key="ziprel_merged_slots_json" value="old"/>\n    <part', 1)
    request = merged_request([merged_object(source_model_settings_xml=xml, source_slots=[{"name": "\ufffe"}])],
                             output_options={"emit_ziprel_merged_slots_json": True})
    assert refusal(request) == "ziprel_merged_slots_json contains an invalid XML 1.0 character at byte 10"


def test_merged_plate_bed_type_must_be_xml_text():
    settings = project(curr_bed_type="Cool\u0001Plate")
    assert refusal(merged_request([merged_object()]), settings) == (
        "bed_type contains an invalid XML 1.0 character at byte 4")


def test_comments_and_character_data_of_merged_objects_are_copied_as_they_are():
    xml = source_model_settings().replace(
        '<metadata key="name" value="coin"/>',
        '<metadata key="name" value="two&#xA;lines"/>\n    <!-- say "hi"\n  twice -->\n'
        '    <metadata key="note"><![CDATA[a "b\n c]]></metadata>')
    request = merged_request([merged_object(source_model_settings_xml=xml),
                              merged_object(2, 11, ((30, 2),), source_model_settings_xml=xml)])
    settings = content(compose(project(), request), "model_settings")
    assert settings[settings.index('    <object id="11">'):settings.index("    <plate>")] == (
        '    <object id="11">\n'
        '        <metadata key="name" value="two&#xA;lines"/>\n'
        '        <!-- say "hi"\n  twice -->\n'
        '        <metadata key="note"><![CDATA[a "b\n c]]></metadata>\n'
        '        <metadata key="extruder" value="1"/>\n'
        '        <part id="30" subtype="normal_part">\n'
        '            <metadata key="name" value="part2.stl"/>\n'
        '            <metadata key="extruder" value="1"/>\n'
        '        </part>\n'
        '        <metadata face_count="8278"/>\n'
        '    </object>\n'
    )
