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


def instanced_modifiers_settings():
    """A saved object whose one modifier mesh is instanced as three volumes: the part id 4 repeats."""
    modifiers = "".join(
        f'    <part id="4" subtype="modifier_part">\n      <metadata key="name" value="Generic-Cube"/>\n'
        f'      <metadata key="matrix" value="1 0 0 {x} 0 1 0 0 0 0 1 0 0 0 0 1"/>\n    </part>\n'
        for x in (10, 20, 30))
    return source_model_settings(part_extruders=(("1", "1"),)).replace("  </object>", modifiers + "  </object>")


def written_parts(settings):
    """(id, subtype, x offset of the matrix) of each written part."""
    def offset(part):
        matrix = part.find("metadata[@key='matrix']")
        return None if matrix is None else matrix.get("value").split()[3]
    return [(p.get("id"), p.get("subtype"), offset(p)) for p in ET.fromstring(settings).find("object").findall("part")]


@pytest.mark.parametrize("parts, written", [
    (((20, 1), (21, 4), (22, 4), (23, 4)),
     [("20", "normal_part", None), ("21", "modifier_part", "10"), ("22", "modifier_part", "20"),
      ("23", "modifier_part", "30")]),
    # the n-th requested part of an id takes the n-th source part of that id, wherever it is asked
    (((21, 4), (20, 1), (22, 4)),
     [("21", "modifier_part", "10"), ("20", "normal_part", None), ("22", "modifier_part", "20")]),
], ids=["in-order", "interleaved"])
def test_repeated_part_ids_are_matched_in_order(parts, written):
    request = merged_request([merged_object(parts=parts, source_model_settings_xml=instanced_modifiers_settings())])
    assert written_parts(content(compose(project(), request), "model_settings")) == written


def test_a_repeated_part_id_is_copied_no_more_often_than_saved():
    parts = ((20, 1), (21, 4), (22, 4), (23, 4), (24, 4))
    request = merged_request([merged_object(parts=parts, source_model_settings_xml=instanced_modifiers_settings())])
    assert refusal(request) == "request.objects[0].parts[4] was not found in source model_settings.config"


def extruder_entries_settings(object_extruders, part_extruders):
    """A saved object whose object and parts may hold several extruder entries: `part_extruders` are
    (part id, entries); a part id None writes the part without an id."""
    def entries(values, indent):
        return "".join(f'{indent}<metadata key="extruder" value="{v}"/>\n' for v in values)
    parts = "".join(
        ("    <part" + (f' id="{pid}"' if pid is not None else "") + ' subtype="normal_part">\n'
         f'      <metadata key="name" value="part{pid}.stl"/>\n' + entries(values, "      ") + "    </part>\n")
        for pid, values in part_extruders)
    saved = source_model_settings()
    return (saved[:saved.index('  <object id="9">')]
            + '  <object id="9">\n    <metadata key="name" value="coin"/>\n' + entries(object_extruders, "    ")
            + parts + "  </object>\n" + saved[saved.index("  <plate>"):])


def every_extruder(settings):
    """Every extruder entry of the written object and of each of its parts, by part id."""
    written = ET.fromstring(settings).find("object")
    def entries(element):
        return [m.get("value") for m in element.findall("metadata[@key='extruder']")]
    return entries(written), {part.get("id"): entries(part) for part in written.findall("part")}


@pytest.mark.parametrize("object_extruders, part_extruders, parts, extruder_map, default, written", [
    # every entry of a part is mapped, the last (which a reader takes) too
    (("1",), ((1, ("1", "2")), (2, ("2", "1"))), ((20, 1), (21, 2)), [1, 0], 0,
     (["2"], {"20": ["2", "1"], "21": ["1", "2"]})),
    # "0" stays; a lone part whose last entry is its own gives it to every object entry
    (("1", "2"), ((1, ("0", "2")),), ((20, 1),), [1, 0], 0, (["1", "1"], {"20": ["0", "1"]})),
    # a lone part whose last entry is "0" follows the object, whose entries are each mapped
    (("1", "2"), ((1, ("2", "0")),), ((20, 1),), [1, 0], 0, (["2", "1"], {"20": ["1", "0"]})),
    # an object entry of the excluded slot takes the default; the last entry stands, so a part may follow it
    (("1", "2"), ((1, ()), (2, ("2",))), ((20, 1), (21, 2)), [2, 0], 1, (["2", "1"], {"20": [], "21": ["1"]})),
    # a last part entry of its own may stand beside an excluded object extruder
    (("2", "1"), ((1, ("0", "2")), (2, ("2",))), ((20, 1), (21, 2)), [2, 0], 1,
     (["1", "2"], {"20": ["0", "1"], "21": ["1"]})),
], ids=["two-part-entries", "lone-part-last-own", "lone-part-last-zero", "object-first-excluded",
        "part-last-own-beside-excluded"])
def test_every_extruder_entry_is_mapped(object_extruders, part_extruders, parts, extruder_map, default, written):
    request = merged_request([merged_object(
        parts=parts, source_model_settings_xml=extruder_entries_settings(object_extruders, part_extruders),
        source_slot_output_indexes=extruder_map, default_slot_output_index=default)])
    assert every_extruder(content(compose(project(), request), "model_settings")) == written


@pytest.mark.parametrize("object_extruders, part_extruders, extruder_map, message", [
    # the object's last entry is excluded: a part whose last entry follows it relies on the default
    (("2", "1"), ((1, ("2", "0")), (2, ("2",))), [2, 0],
     "request.objects[0].parts[0] relies on an excluded source object default extruder"),
    (("1", "2"), ((1, ("2",)), (2, ("2", "3"))), [1, 0], "request.objects[0] has an unmapped source extruder 3"),
    (("1", "2"), ((1, ("2",)), (2, ("2", "1"))), [2, 0],
     "request.objects[0] maps an extruder outside the final project slots"),
], ids=["last-part-entry-follows-excluded", "second-part-entry-unmapped", "second-part-entry-excluded"])
def test_every_extruder_entry_is_checked(object_extruders, part_extruders, extruder_map, message):
    request = merged_request([merged_object(
        source_model_settings_xml=extruder_entries_settings(object_extruders, part_extruders),
        source_slot_output_indexes=extruder_map, default_slot_output_index=1)])
    assert refusal(request) == message


@pytest.mark.parametrize("part_extruders", [
    ((None, ("2",)), (1, ("1",))),
    ((1, ("1",)), (None, ("2",)), (2, ("2",))),
], ids=["first", "between"])
def test_a_source_part_without_an_id_is_not_copied(part_extruders):
    def settings(parts):
        request = merged_request([merged_object(
            parts=((20, 1),), source_model_settings_xml=extruder_entries_settings(("1",), parts))])
        return content(compose(project(), request), "model_settings")
    written = settings(part_extruders)
    assert every_extruder(written) == (["2"], {"20": ["2"]})
    # no trace of it: the same text as from the source without it
    assert written == settings(tuple(entry for entry in part_extruders if entry[0] is not None))
