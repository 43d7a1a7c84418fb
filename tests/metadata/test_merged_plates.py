"""Merged model settings carry every source plate, each object on the plate its source put it on."""
import xml.etree.ElementTree as ET

import pytest

from compose_inputs import compose, content, merged_object, merged_request, project
from test_merged_packages import refusal


def saved_settings(objects, plates):
    """A saved project's model settings: `objects` are source object ids (one part, id 1, each);
    `plates` are (plater_id, name, locked, [(object_id, instance_id), ...]); a plater_id None is not written."""
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<config>"]
    for object_id in objects:
        lines += [f'  <object id="{object_id}">', f'    <metadata key="name" value="object{object_id}"/>',
                  '    <metadata key="extruder" value="1"/>',
                  '    <part id="1" subtype="normal_part"><metadata key="name" value="mesh"/></part>', "  </object>"]
    for plater_id, name, locked, instances in plates:
        lines += ["  <plate>"] + ([f'    <metadata key="plater_id" value="{plater_id}"/>'] if plater_id is not None else [])
        lines += [f'    <metadata key="plater_name" value="{name}"/>', f'    <metadata key="locked" value="{locked}"/>',
                  f'    <metadata key="thumbnail_file" value="Metadata/plate_{plater_id}.png"/>',
                  f'    <metadata key="gcode_file" value="Metadata/plate_{plater_id}.gcode"/>']
        for object_id, instance_id in instances:
            lines += ["    <model_instance>", f'      <metadata key="object_id" value="{object_id}"/>',
                      f'      <metadata key="instance_id" value="{instance_id}"/>',
                      '      <metadata key="identify_id" value="77"/>', "    </model_instance>"]
        lines.append("  </plate>")
    return "\n".join(lines + ["</config>", ""])


# Four plates as a slicer saves them: plate 2 named and locked holds two objects, plate 3 is empty.
FOUR_PLATES = saved_settings([6, 2, 8, 4], [
    ("1", "", "false", [(2, 0)]), ("2", "tall parts", "true", [(4, 0), (8, 0)]),
    ("3", "", "false", []), ("4", "", "false", [(6, 0)]),
])
TWO_PLATES = saved_settings([3, 5], [("1", "other", "true", [(5, 0)]), ("3", "", "false", [(3, 0)])])
# One object with two instances, each on its own plate.
TWO_INSTANCES = saved_settings([6], [("1", "", "false", [(6, 0)]), ("2", "", "false", [(6, 1)])])
NO_PLATE_LISTS_7 = saved_settings([7], [("1", "", "false", [])])


def sources(*entries):
    """Merged objects in build order; each entry is (source text, source object id, instance_id)."""
    return [merged_object(i + 1, 100 + i, ((200 + i, 1),), source_model_settings_xml=xml, source_assembly_id=sid,
                          instance_id=instance, identify_id=300 + i, source_slot_output_indexes=[0])
            for i, (xml, sid, instance) in enumerate(entries)]


def plates_of(settings):
    """(plater_id, plater_name, locked, bed_type, thumbnail, [object ids]) of each written plate."""
    def value(element, key):
        found = element.find(f"metadata[@key='{key}']")
        return None if found is None else found.get("value")
    return [(value(p, "plater_id"), value(p, "plater_name"), value(p, "locked"), value(p, "bed_type"),
             value(p, "thumbnail_file"), [value(i, "object_id") for i in p.findall("model_instance")])
            for p in ET.fromstring(settings).findall("plate")]


BED = "Textured PEI Plate"


@pytest.mark.parametrize("objects, plates", [
    # every plate of a four-plate save, in plater_id order, whatever the build order
    (sources((FOUR_PLATES, 6, 0), (FOUR_PLATES, 2, 0), (FOUR_PLATES, 8, 0), (FOUR_PLATES, 4, 0)), [
        ("1", "", "false", BED, "Metadata/plate_1.png", ["101"]),
        ("2", "tall parts", "true", BED, None, ["102", "103"]),
        ("3", "", "false", BED, None, []),
        ("4", "", "false", BED, None, ["100"]),
    ]),
    # two sources share the plates of the same plater_id; the first source's plate metadata wins
    (sources((FOUR_PLATES, 2, 0), (TWO_PLATES, 5, 0), (TWO_PLATES, 3, 0)), [
        ("1", "", "false", BED, "Metadata/plate_1.png", ["100", "101"]),
        ("2", "tall parts", "true", BED, None, []),
        ("3", "", "false", BED, None, ["102"]),
        ("4", "", "false", BED, None, []),
    ]),
    # an instance goes on the plate of its own instance_id
    (sources((TWO_INSTANCES, 6, 1), (TWO_INSTANCES, 6, 0)), [
        ("1", "", "false", BED, "Metadata/plate_1.png", ["101"]),
        ("2", "", "false", BED, None, ["100"]),
    ]),
    # an object no plate lists goes on the first object's plate
    (sources((TWO_PLATES, 3, 0), (NO_PLATE_LISTS_7, 7, 0), (TWO_PLATES, 5, 4)), [
        ("1", "other", "true", BED, "Metadata/plate_1.png", ["102"]),
        ("3", "", "false", BED, None, ["100", "101"]),
    ]),
    # the first object, unlisted, on its source's first plate
    (sources((NO_PLATE_LISTS_7, 7, 0), (TWO_PLATES, 3, 0)), [
        ("1", "", "false", BED, "Metadata/plate_1.png", ["100"]),
        ("3", "", "false", BED, None, ["101"]),
    ]),
], ids=["four-plates", "two-sources", "instances", "unlisted", "unlisted-first"])
def test_every_source_plate_is_carried(objects, plates):
    settings = content(compose(project(), merged_request(objects)), "model_settings")
    assert plates_of(settings) == plates


def test_plates_follow_the_objects_and_precede_the_assembly():
    objects = sources((FOUR_PLATES, 6, 0), (FOUR_PLATES, 2, 0))
    settings = content(compose(project(), merged_request(objects)), "model_settings")
    root = ET.fromstring(settings)
    assert [child.tag for child in root] == ["object", "object", "plate", "plate", "plate", "plate", "assemble"]
    instance = root.find("plate/model_instance")
    assert [(m.get("key"), m.get("value")) for m in instance] == [
        ("object_id", "101"), ("instance_id", "0"), ("identify_id", "301")]
    # a source plate's other members are kept as saved
    assert [m.get("value") for m in root.findall("plate/metadata[@key='gcode_file']")] == [
        f"Metadata/plate_{n}.gcode" for n in (1, 2, 3, 4)]


# Plates a source cannot tell apart: merged by plater_id, the second's name and lock would be lost.
REPEATED_ID = saved_settings([3], [("1", "", "false", [(3, 0)]), ("2", "small", "false", []),
                                   ("2", "tall", "true", [])])
EMPTY_ID = saved_settings([3], [("1", "", "false", [(3, 0)]), ("", "tall", "true", [])])
NO_ID = saved_settings([3], [(None, "tall", "true", [(3, 0)])])
NO_ID_SECOND = saved_settings([3], [("1", "", "false", [(3, 0)]), (None, "", "false", []), (None, "tall", "true", [])])


@pytest.mark.parametrize("objects, message", [
    (sources((REPEATED_ID, 3, 0)),
     "request.objects[0] source model_settings.config plate[2] repeats the plater_id of plate[1]"),
    (sources((EMPTY_ID, 3, 0)), "request.objects[0] source model_settings.config plate[1] has no plater_id"),
    (sources((NO_ID, 3, 0)), "request.objects[0] source model_settings.config plate[0] has no plater_id"),
    (sources((NO_ID_SECOND, 3, 0)), "request.objects[0] source model_settings.config plate[1] has no plater_id"),
    # a later source is held to the same, though its plates share plater_ids with the first source's
    (sources((TWO_PLATES, 3, 0), (REPEATED_ID, 3, 0)),
     "request.objects[1] source model_settings.config plate[2] repeats the plater_id of plate[1]"),
], ids=["repeated", "empty", "missing", "missing-twice", "later-source"])
def test_source_plates_must_be_told_apart(objects, message):
    assert refusal(merged_request(objects)) == message
