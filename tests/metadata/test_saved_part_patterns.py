"""Part patterns of real saves that merged model settings carry: extruder "0" and repeated part ids."""
import xml.etree.ElementTree as ET

import pytest

from compose_inputs import compose, content, merged_object, merged_request, project, source_model_settings
from test_merged_packages import refusal


def negative_part_settings(object_extruder, part_extruders):
    """A saved object whose second part is a negative volume; OrcaSlicer 2.4 gives it extruder "0"."""
    return source_model_settings(object_extruder=object_extruder, part_extruders=part_extruders).replace(
        '<part id="2" subtype="normal_part">', '<part id="2" subtype="negative_part">')


def extruders(settings):
    """The written object's extruder and its parts' extruders (None for a part without one)."""
    written = ET.fromstring(settings).find("object")
    def extruder(element):
        found = element.find("metadata[@key='extruder']")
        return None if found is None else found.get("value")
    return extruder(written), [extruder(part) for part in written.findall("part")]


@pytest.mark.parametrize("xml, parts, extruder_map, written", [
    # the object's extruder is mapped; "0" still means it
    (negative_part_settings("1", (("1", "2"), ("2", "0"))), ((20, 1), (21, 2)), [1, 0], ("2", ["1", "0"])),
    # a lone part that follows its object leaves the object's extruder as mapped
    (negative_part_settings("1", (("2", "0"),)), ((21, 2),), [1, 0], ("2", ["0"])),
    (negative_part_settings("2", (("1", "1"), ("2", "0"))), ((20, 1), (21, 2)), [1, 0], ("1", ["2", "0"])),
], ids=["negative-part", "lone-part", "object-extruder-2"])
def test_part_extruder_zero_follows_the_object(xml, parts, extruder_map, written):
    request = merged_request([merged_object(parts=parts, source_model_settings_xml=xml,
                                            source_slot_output_indexes=extruder_map)])
    assert extruders(content(compose(project(), request), "model_settings")) == written


def test_part_extruder_zero_cannot_follow_an_excluded_object_extruder():
    request = merged_request([merged_object(
        source_model_settings_xml=negative_part_settings("1", (("1", "2"), ("2", "0"))),
        source_slot_output_indexes=[2, 0], default_slot_output_index=1)])
    assert refusal(request) == "request.objects[0].parts[1] relies on an excluded source object default extruder"
