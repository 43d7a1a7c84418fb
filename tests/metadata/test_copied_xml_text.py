"""A value copied from a source document into a written member must be XML 1.0 text, named where refused."""
import json

import pytest
import zorvik_metadata as zm

from compose_inputs import components_of, compose, content, edited_target, merged_object, merged_request, \
    plain_request, project, source_model_settings
from test_merged_packages import refusal

SETTINGS_MEMBER = "request.objects[0] source Metadata/model_settings.config"
RANGES_MEMBER = "request.objects[0] source Metadata/layer_config_ranges.xml"
NOT_XML = " contains an invalid XML 1.0 character at byte "


def ranges(option):
    return f'<objects><object id="1"><range min_z="0" max_z="1">{option}</range></object></objects>'


@pytest.mark.parametrize("members, message", [
    ({"source_model_settings_xml": source_model_settings().replace('value="part1.stl"', 'value="a&#1;b"')},
     SETTINGS_MEMBER + " metadata 'name' value" + NOT_XML + "1"),
    ({"source_model_settings_xml": source_model_settings().replace('value="coin"', 'value="co\x02in"')},
     SETTINGS_MEMBER + " metadata 'name' value" + NOT_XML + "2"),
    ({"source_model_settings_xml": source_model_settings().replace('subtype="normal_part"', 'subtype="&#xFFFE;"', 1)},
     SETTINGS_MEMBER + " part subtype" + NOT_XML + "0"),
    ({"source_model_settings_xml": source_model_settings(plate_extra='    <metadata key="note">x&#27;</metadata>\n')},
     SETTINGS_MEMBER + " metadata 'note' text" + NOT_XML + "1"),
    ({"source_model_settings_xml": source_model_settings().replace(
        '<metadata key="name" value="coin"/>', '<!-- \x1b --><metadata key="name" value="coin"/>')},
     SETTINGS_MEMBER + " object comment" + NOT_XML + "1"),
    ({"source_layer_config_ranges_xml": ranges('<option opt_key="layer_height">0.1&#1;</option>')},
     RANGES_MEMBER + " option 'layer_height' text" + NOT_XML + "3"),
    ({"source_layer_config_ranges_xml": ranges('<option opt_key="x\x7f&#8;"/>')},
     RANGES_MEMBER + " option 'x\x7f\x08' opt_key" + NOT_XML + "2"),
])
def test_refuses_a_copied_value_that_is_not_xml_text(members, message):
    assert refusal(merged_request([merged_object(**members)])) == message


def test_copies_references_to_xml_characters():
    xml = source_model_settings().replace('value="part1.stl"', 'value="a&#9;b&#x1F600;"')
    request = merged_request([merged_object(source_model_settings_xml=xml,
                                            source_layer_config_ranges_xml=ranges('<option opt_key="n">&#xA;1</option>'))])
    description = compose(project(), request)
    assert '<metadata key="name" value="a&#x9;b\U0001F600"/>' in content(description, "model_settings")
    assert '<option opt_key="n">\n1</option>' in content(description, "layer_config_ranges")


def with_thumbnail_path(path):
    def edit(document):
        for resource in components_of(document)["resources"]:
            if resource.get("model_field") == "thumbnail_file":
                resource["path"] = path
    return edit


def with_component_text(component, key, text):
    return lambda document: components_of(document)[component].update({key: text})


# Target texts written into members are checked on both roads alike.
@pytest.mark.parametrize("edit, message", [
    (with_thumbnail_path("Metadata/plate\x01_1.png"), "target metadata resources.thumbnail_file" + NOT_XML + "14"),
    (with_component_text("cut_information", "cut_id", "0\x02"), "target cut information.cut_id" + NOT_XML + "1"),
    (with_component_text("custom_gcode_per_layer", "mode", "\ufffeSingle"),
     "target custom gcode per layer.mode" + NOT_XML + "0"),
])
@pytest.mark.parametrize("request_", [plain_request(), merged_request([merged_object()])], ids=["plain", "merged"])
def test_a_target_text_that_is_not_xml_text_is_refused_on_both_roads(crafted_data, edit, message, request_):
    files = {"translations/targets/target.json": edited_target("BambuStudio", edit)}
    records = crafted_data(files, [("compose_model_metadata", json.dumps(project()), json.dumps(request_))])
    assert records == [{"error": "ValueError", "message": message}]


def test_writes_the_description_as_compact_json_text():
    xml = source_model_settings().replace('value="part1.stl"', 'value="a\\b\x7f\u00e9&#9;&quot;"')
    xml = xml.replace('<metadata key="name" value="coin"/>', '<metadata key="name">\tc\\oin "x"</metadata>')
    project_text = json.dumps(project(), indent="\t") + "\r\n"
    text = zm.compose_model_metadata(project_text, json.dumps(merged_request([merged_object(source_model_settings_xml=xml)])))
    assert '<metadata key=\\"name\\">\\tc\\\\oin \\"x\\"</metadata>' in text
    assert text == json.dumps(json.loads(text), ensure_ascii=False, separators=(",", ":"), sort_keys=True)
