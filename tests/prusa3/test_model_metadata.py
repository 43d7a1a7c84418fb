"""compose_model_metadata for PrusaSlicer 3: the model objects live in the native project."""
import copy
import json
from pathlib import Path

import pytest

import zorvik_metadata as zm

VERSION = "3.0.0-alpha12"
PROJECT_PATH = "Metadata/PrusaSlicer3_project.json"
IDENTITY = "1 0 0 0 1 0 0 0 1 0 0 0"
CATALOG = Path(zm.__file__).parent / "zorvik_metadata_data" / "native_project_sources" / "prusa-3" / "catalog.json"


def native_project(slots=1):
    """The packaged MK4S configuration as a full project of one plate, with `slots` material slots."""
    container = json.loads(CATALOG.read_text(encoding="utf-8"))["base"]
    container["beds"] = [{"position_x": 0.0, "position_y": 0.0, "custom_gcode": None, "wipe_tower": None}]
    preset, filament = container["preset"], container["configuration"]["filament_settings"]
    preset["materials"] = [dict(preset["materials"][0], name=f"Prusament PLA {i}") for i in range(slots)]
    for key, values in filament.items():
        filament[key] = values * slots
    container["configuration"]["project_settings"]["extruder_colour"] *= slots
    return {"project": {"version": 1, "id": "mk4s-0.4"}, "objects": [{"id": 99, "name": "old", "volumes": []}],
            "config_containers": [container]}


def plain_request(**members):
    request = {"slicer_id": "PrusaSlicer", "application_version": VERSION, "assembly_id": 1,
               "parts": [{"part_id": 2, "material_index": 0}], "component_inputs": {}}
    request.update(members)
    return request


def compact(document):
    return json.dumps(document, separators=(",", ":"), sort_keys=True, ensure_ascii=False)


def compose(project, request):
    return json.loads(zm.compose_model_metadata(json.dumps(project), json.dumps(request)))


def composed_project(description):
    (project_part,) = [part for part in description["parts"] if part["role"] == "project_settings"]
    return json.loads(project_part["content"])


def refusal(project, request):
    with pytest.raises(ValueError) as caught:
        zm.compose_model_metadata(json.dumps(project), json.dumps(request))
    return str(caught.value)


CONTENT_TYPES = [{"extension": "rels", "media_type": "application/vnd.openxmlformats-package.relationships+xml"},
                 {"extension": "model", "media_type": "application/vnd.ms-package.3dmanufacturing-3dmodel+xml"},
                 {"extension": "json", "media_type": "application/json"}]


def description(build_items, parts):
    return {
        "build_items": build_items,
        "content_types": CONTENT_TYPES,
        "parts": parts,
        "relationships": [],
        "root_model": {"external_metadata": [], "metadata": [{"name": "Application", "value": "PrusaSlicer-3.0.0-alpha12"}],
                       "namespaces": []},
        "settings_parts": {"model_settings": PROJECT_PATH, "project_settings": PROJECT_PATH, "slice_info": ""},
    }


def project_part(project):
    return {"content": compact(project), "media_type": "application/json", "path": PROJECT_PATH,
            "role": "project_settings"}


def test_plain_request_is_one_new_object_in_both_call_forms():
    project = native_project()
    expected_project = dict(project, objects=[{
        "id": 1, "object_settings": {"extruder": 0, "wipe_into_objects": False},
        "volumes": [{"id": 2, "type": "ModelPart", "volume_settings": {"extruder": 1, "wipe_into_infill": False}}]}])
    expected = description([], [project_part(expected_project)])
    assert zm.compose_model_metadata(json.dumps(project), json.dumps(plain_request())) == compact(expected)
    assert zm.compose_model_metadata(project, plain_request()) == expected


def source_project():
    """A saved project of the same printer: finer layers, denser infill, one two-volume object."""
    source = native_project(5)
    print_settings = source["config_containers"][0]["configuration"]["print_settings"]
    print_settings.update(layer_height=0.15, fill_density={"value": 25, "is_percent": True}, wipe_tower_width=45)
    source["objects"] = [
        {"id": 7, "name": "stale", "volumes": []},
        {"id": 7, "name": "bracket", "instances": [{"transform": [1, 0, 0]}], "object_uuid": "6f1c",
         "object_settings": {"extruder": 2, "support_extruder": 1, "perimeters": 3, "layer_height": 0.1},
         "ranges": [{"configuration": {"extruder": 2}, "zRange": [0.0, 2.0]}],
         "volumes": [{"id": 8, "name": "body", "type": "ModelPart", "volume_settings": {"extruder": 1}},
                     {"id": 9, "type": "ModelPart", "volume_settings": {"extruder": 2, "wipe_into_infill": True}}]},
    ]
    return source


def source_entry(**members):
    entry = {"model_index": 2, "assembly_id": 10, "source_model_settings_xml": json.dumps(source_project()),
             "source_assembly_id": 7, "parts": [{"part_id": 11, "source_part_id": 9}, {"part_id": 12, "source_part_id": 8}],
             "source_slot_output_indexes": [3, 0], "output_slot_count": 4}
    entry.update(members)
    return entry


def merged_request(**members):
    request = {"slicer_id": "PrusaSlicer", "application_version": VERSION, "component_inputs": {}, "objects": [
        {"model_index": 1, "assembly_id": 1, "parts": [{"part_id": 2, "material_index": 0},
                                                       {"part_id": 3, "material_index": 4}]},
        source_entry(transform=[1, 0, 0, 0, 1, 0, 0, 0, 1, 0.1234567, 20, "5"]),
    ]}
    request.update(members)
    return request


def test_merged_request_writes_objects_ranges_placement_and_build_items():
    project = native_project(5)
    inputs = {"plate_summary": None, "wipe_tower_placement": {"plates": [{"x": 170, "y": 140}]},
              "layer_config_ranges": {"objects": [{"model_index": 1, "ranges": [
                  {"min_z": 0, "max_z": 1.5, "layer_height_mm": 0.1},
                  {"min_z": "1.5", "max_z": 3, "use_default_extruder": True, "infill_density_percent": "40%"}]}]}}
    new_object = {
        "id": 1, "object_settings": {"extruder": 0, "wipe_into_objects": False},
        "ranges": [{"configuration": {"layer_height": 0.1}, "zRange": [0.0, 1.5]},
                   {"configuration": {"extruder": 0, "fill_density": {"is_percent": True, "value": 40.0}},
                    "zRange": [1.5, 3.0]}],
        "volumes": [{"id": 2, "type": "ModelPart", "volume_settings": {"extruder": 1, "wipe_into_infill": False}},
                    {"id": 3, "type": "ModelPart", "volume_settings": {"extruder": 5, "wipe_into_infill": False}}]}
    # The source's denser infill is carried per object; its own layer height wins over the source print's;
    # extruder 2 is output slot 0 and extruder 1 output slot 3.
    source_object = {
        "id": 10, "name": "bracket",
        "object_settings": {"extruder": 1, "fill_density": {"is_percent": True, "value": 25}, "layer_height": 0.1,
                            "perimeters": 3, "support_extruder": 4},
        "ranges": [{"configuration": {"extruder": 1}, "zRange": [0.0, 2.0]}],
        "volumes": [{"id": 11, "type": "ModelPart", "volume_settings": {"extruder": 1, "wipe_into_infill": True}},
                    {"id": 12, "name": "body", "type": "ModelPart", "volume_settings": {"extruder": 4}}]}
    expected = description(
        [{"model_index": 1, "properties": {}, "transform": IDENTITY},
         {"model_index": 2, "properties": {}, "transform": "1 0 0 0 1 0 0 0 1 0.123457 20 5"}],
        [{"content": '{"plates":[{"x":170,"y":140}]}', "media_type": "application/json",
          "path": "Metadata/wipe_tower_placement.json", "role": "wipe_tower_placement"},
         project_part(dict(project, objects=[new_object, source_object]))])
    assert zm.compose_model_metadata(json.dumps(project), json.dumps(merged_request(component_inputs=inputs))) == \
        compact(expected)


def test_exported_container_is_taken_as_a_project_of_one_plate():
    container = native_project()["config_containers"][0]
    del container["beds"]
    project = composed_project(compose(container, plain_request()))
    assert project["project"] == {"id": "mk4s-0.4", "version": 1}
    assert [object_["id"] for object_ in project["objects"]] == [1]
    assert len(project["config_containers"][0]["beds"]) == 1


def test_material_index_reaches_the_last_slot():
    request = plain_request(parts=[{"part_id": 2, "material_index": 4}])
    volume = composed_project(compose(native_project(5), request))["objects"][0]["volumes"][0]
    assert volume["volume_settings"]["extruder"] == 5


def test_placement_text_is_written_as_json_text():
    placement = compose(native_project(), plain_request(component_inputs={"wipe_tower_placement": "x"}))["parts"][0]
    assert placement["content"] == '"x"'


@pytest.mark.parametrize("inputs", [{}, {"layer_config_ranges": None, "plate_summary": None}])
def test_empty_component_inputs_add_nothing(inputs):
    assert [part["role"] for part in compose(native_project(), plain_request(component_inputs=inputs))["parts"]] == [
        "project_settings"]


def test_a_later_range_entry_replaces_the_earlier_one():
    ranges = {"objects": [{"model_index": 1, "ranges": [{"min_z": 0, "max_z": 1}]},
                          {"model_index": 1, "ranges": [{"min_z": 0, "max_z": 2}]}]}
    composed = compose(native_project(), plain_request(component_inputs={"layer_config_ranges": ranges}))
    assert composed_project(composed)["objects"][0]["ranges"] == [{"configuration": {}, "zRange": [0.0, 2.0]}]


def test_a_single_range_entry_needs_no_objects_list():
    entry = {"model_index": 1, "ranges": [{"min_z": 0, "max_z": 1}, {"min_z": 1, "max_z": 2}]}
    composed = compose(native_project(), plain_request(component_inputs={"layer_config_ranges": entry}))
    assert composed_project(composed)["objects"][0]["ranges"] == [
        {"configuration": {}, "zRange": [0.0, 1.0]}, {"configuration": {}, "zRange": [1.0, 2.0]}]


@pytest.mark.parametrize("settings, remapped", [
    ({"extruder": 2, "infill_extruder": 1, "_extruder": 2, "extruders": 2, "wipe_tower_extruder": 0},
     {"extruder": 1, "infill_extruder": 4, "_extruder": 1, "extruders": 2, "wipe_tower_extruder": 0}),
])
def test_extruder_members_move_to_output_slots(settings, remapped):
    source = source_project()
    source["objects"][1]["object_settings"] = settings
    request = merged_request(objects=[source_entry(model_index=1, source_model_settings_xml=json.dumps(source))])
    object_settings = composed_project(compose(native_project(5), request))["objects"][0]["object_settings"]
    assert object_settings == dict(remapped, fill_density={"is_percent": True, "value": 25}, layer_height=0.15)


TARGET_PATH = Path(zm.__file__).parent / "zorvik_metadata_data" / "translations" / "targets" / \
    "prusa-slicer-3.0.0-alpha12.json"
PER_OBJECT = {"type": "Int", "min": 0, "overrides_in": ["Print", "Object"]}


def with_print_extruders(project, **extruders):
    project["config_containers"][0]["configuration"]["print_settings"].update(extruders)
    return project


def print_extruder_request(mapping):
    """A source whose print settings name extruder 1 for perimeters and infill, as MK4S presets do."""
    source = with_print_extruders(source_project(), perimeter_extruder=1, infill_extruder=1)
    source["objects"][1]["object_settings"] = {"extruder": 0}
    return objects_request(source_entry(model_index=1, source_model_settings_xml=json.dumps(source),
                                        source_slot_output_indexes=mapping))


# The output project also names extruder 1: equal raw numbers are no difference only while slot 1 stays in place.
@pytest.mark.parametrize("mapping, object_settings", [
    ([0, 1], {"extruder": 0}),
    ([3, 0], {"extruder": 0, "infill_extruder": 4, "perimeter_extruder": 4}),
])
def test_source_extruder_settings_are_compared_in_the_output_numbering(crafted_data, mapping, object_settings):
    target = json.loads(TARGET_PATH.read_text(encoding="utf-8"))
    target["process_settings_contract"]["fields"].update(perimeter_extruder=PER_OBJECT, infill_extruder=PER_OBJECT)
    project = with_print_extruders(native_project(5), perimeter_extruder=1, infill_extruder=1)
    [record] = crafted_data({"translations/targets/prusa.json": target},
                            [("compose_model_metadata", json.dumps(project), json.dumps(print_extruder_request(mapping)))])
    settings = json.loads(record["result"])["parts"][0]["content"]
    assert {key: value for key, value in json.loads(settings)["objects"][0]["object_settings"].items()
            if key.endswith("extruder")} == object_settings


def test_a_moved_extruder_setting_the_target_cannot_carry_per_object_is_refused(crafted_data):
    target = json.loads(TARGET_PATH.read_text(encoding="utf-8"))
    for key in ("perimeter_extruder", "infill_extruder"):
        target["process_settings_contract"]["fields"].pop(key, None)
    project = with_print_extruders(native_project(5), perimeter_extruder=1, infill_extruder=1)
    kept, moved = crafted_data({"translations/targets/prusa.json": target}, [
        ("compose_model_metadata", json.dumps(project), json.dumps(print_extruder_request(mapping)))
        for mapping in ([0, 1], [3, 0])])
    assert "result" in kept
    assert moved == {"error": "ValueError", "message": prefixed(
        "merged process difference cannot be represented per object: infill_extruder")}


def test_the_packaged_target_carries_moved_extruder_settings_per_object():
    project = with_print_extruders(native_project(5), perimeter_extruder=1, infill_extruder=1)
    settings = composed_project(compose(project, print_extruder_request([3, 0])))["objects"][0]["object_settings"]
    assert (settings["perimeter_extruder"], settings["infill_extruder"]) == (4, 4)


def test_source_objects_without_an_output_mapping_keep_their_extruders():
    request = merged_request(objects=[source_entry(model_index=1, source_slot_output_indexes=None)])
    del request["objects"][0]["source_slot_output_indexes"]
    object_ = composed_project(compose(native_project(5), request))["objects"][0]
    assert object_["object_settings"]["extruder"] == 2 and object_["volumes"][0]["volume_settings"]["extruder"] == 2


def prefixed(message):
    return "PrusaSlicer 3: " + message


def objects_request(*entries, **members):
    return plain_request(objects=list(entries), **members)


def new_entry(model_index=1, assembly_id=1, **members):
    entry = {"model_index": model_index, "assembly_id": assembly_id, "parts": [{"part_id": 100 + assembly_id,
                                                                                 "material_index": 0}]}
    entry.update(members)
    return entry


def ranges_request(*ranges, model_index=1):
    return plain_request(component_inputs={"layer_config_ranges": {"model_index": model_index, "ranges": list(ranges)}})


def with_source(edit):
    source = source_project()
    edit(source)
    return json.dumps(source)


REFUSALS = [
    (plain_request(assembly_id=0), "assembly ID must be positive and unique"),
    (plain_request(assembly_id=1.0), "assembly ID must be an integer"),
    (plain_request(assembly_id="1"), "assembly ID must be an integer"),
    (plain_request(parts=[{"part_id": 1, "material_index": 0}]), "part ID must be positive and unique"),
    (plain_request(parts=[{"part_id": 2, "material_index": 0}] * 2), "part ID must be positive and unique"),
    (plain_request(parts=[{"part_id": -2, "material_index": 0}]), "part ID must be positive and unique"),
    (plain_request(parts=[{"part_id": 2.0, "material_index": 0}]), "part ID must be an integer"),
    (plain_request(parts=[{"part_id": 2, "material_index": 5}]), "part material index is outside native slots"),
    (plain_request(parts=[{"part_id": 2, "material_index": -1}]), "slot index must be a nonnegative integer"),
    (plain_request(parts=[]), "model requires at least one part"),
    (objects_request(new_entry(), new_entry(2, assembly_id=101)), "assembly ID must be positive and unique"),
    (objects_request(new_entry(transform=[1] * 11)), "build transform requires twelve numeric values"),
    (objects_request(new_entry(transform=[1] * 11 + ["x"])), "expected finite numeric value"),
    (objects_request(source_entry(model_index=1, source_assembly_id=8)), "source assembly metadata is missing"),
    (objects_request(source_entry(model_index=1, parts=[{"part_id": 11, "source_part_id": 7}])),
     "source volume metadata is missing"),
    # Each source volume is carried once: a second part naming the one volume 9 finds none left.
    (objects_request(source_entry(model_index=1, parts=[{"part_id": 11, "source_part_id": 9},
                                                        {"part_id": 12, "source_part_id": 9}])),
     "source volume metadata is missing"),
    (objects_request(source_entry(model_index=1, source_model_settings_xml=with_source(
        lambda source: source["objects"][1].update(cutId={"id": 1})))),
     "cut/SLA geometry metadata is unsupported for FFF merge"),
    (objects_request(source_entry(model_index=1, source_slot_output_indexes=[3])),
     "source object references an absent material slot"),
    (objects_request(source_entry(model_index=1, source_slot_output_indexes=[4, 0])),
     "source object uses a material absent from the selected merge palette"),
    (objects_request(source_entry(model_index=1, output_slot_count=3)),
     "source object uses a material absent from the selected merge palette"),
    (objects_request(source_entry(model_index=1, source_slot_output_indexes=[3, 1.0])),
     "slot index must be a nonnegative integer"),
    (objects_request(source_entry(model_index=1, source_model_settings_xml=with_source(
        lambda source: source["objects"][1]["object_settings"].update(extruder=-1)))),
     "slot index must be a nonnegative integer"),
    (objects_request(source_entry(model_index=1, source_model_settings_xml=with_source(
        lambda source: source["config_containers"][0]["configuration"]["print_settings"].update(skirts=2)))),
     "merged process difference cannot be represented per object: skirts"),
    (objects_request(source_entry(model_index=1, source_model_settings_xml=with_source(
        lambda source: source["config_containers"][0]["configuration"]["print_settings"].update(spiral_vase=True)))),
     "merged process difference is project-wide: spiral_vase"),
    (plain_request(component_inputs={"plate_summary": {}}), "unsupported model component 'plate_summary'"),
    (ranges_request({"min_z": 0, "max_z": 1}, model_index=0), "layer range model index is absent"),
    (ranges_request({"min_z": 0, "max_z": 1}, model_index=2), "layer range model index is absent"),
    (ranges_request({"min_z": 0, "max_z": 1}, model_index=-1), "slot index must be a nonnegative integer"),
    (ranges_request(), "layer ranges must not be empty"),
    (ranges_request({"min_z": 0, "max_z": 1}, {"min_z": 0.5, "max_z": 2}),
     "layer ranges must be positive, ordered and nonoverlapping"),
    (ranges_request({"min_z": -0.2, "max_z": 1}), "layer ranges must be positive, ordered and nonoverlapping"),
    (ranges_request({"min_z": 1, "max_z": 1}), "layer ranges must be positive, ordered and nonoverlapping"),
    (ranges_request({"min_z": 0, "max_z": 1, "use_default_extruder": False}),
     "layer range use_default_extruder must be true"),
    (ranges_request({"min_z": 0, "max_z": 1, "use_default_extruder": 1}), "layer range use_default_extruder must be true"),
    (ranges_request({"min_z": 0, "max_z": 1, "layer_height_mm": 0}), "layer-range height must be positive"),
    (ranges_request({"min_z": 0, "max_z": 1, "layer_height_mm": 2}), "override is outside native schema bounds"),
    (ranges_request({"min_z": 0, "max_z": 1, "infill_density_percent": 101}), "override is outside native schema bounds"),
    (ranges_request({"min_z": 0, "max_z": 1, "infill_density_percent": {"value": 5, "is_percent": False}}),
     "percentage requires is_percent=true"),
    (ranges_request({"min_z": 0, "max_z": 1, "infill": 20}), "unsupported layer range business field: infill"),
    (ranges_request({"min_z": "low", "max_z": 1}), "expected finite numeric value"),
]


@pytest.mark.parametrize("request_, message", REFUSALS)
def test_refusals(request_, message):
    assert refusal(native_project(5), request_) == prefixed(message)


@pytest.mark.parametrize("request_, message", [
    (plain_request(parts=[{"part_id": 2}]), "[json.exception.out_of_range.403] key 'material_index' not found"),
    (objects_request({"assembly_id": 1, "parts": [{"part_id": 2, "material_index": 0}]}),
     "[json.exception.out_of_range.403] key 'model_index' not found"),
    (objects_request(source_entry(model_index=1, source_model_settings_xml="{")),
     "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error while parsing object key - "
     "unexpected end of input; expected string literal"),
])
def test_missing_members_are_the_json_library_errors(request_, message):
    assert refusal(native_project(5), request_) == message


def mapped_to_last(count):
    """A source object whose extruder names the last of `count` mapped source slots (mapped to output slot 4)."""
    source = with_source(lambda project: project["objects"][1]["object_settings"].update(extruder=count))
    return objects_request(source_entry(model_index=1, source_model_settings_xml=source,
                                        source_slot_output_indexes=[0] * (count - 1) + [3]))


# Each entry becomes an output record, so the output grows with the input itself: no count is capped.
@pytest.mark.parametrize("request_of, observed, expected", [
    pytest.param(lambda n: plain_request(parts=[{"part_id": 2 + i, "material_index": 0} for i in range(n)]),
                 lambda project: len(project["objects"][0]["volumes"]), lambda n: n, id="parts"),
    pytest.param(lambda n: objects_request(*[new_entry(i + 1, 2 * i + 1, parts=[{"part_id": 2 * i + 2, "material_index": 0}])
                                             for i in range(n)]),
                 lambda project: len(project["objects"]), lambda n: n, id="objects"),
    pytest.param(lambda n: ranges_request(*[{"min_z": i, "max_z": i + 1} for i in range(n)]),
                 lambda project: len(project["objects"][0]["ranges"]), lambda n: n, id="layer ranges"),
    pytest.param(mapped_to_last, lambda project: project["objects"][0]["object_settings"]["extruder"], lambda n: 4,
                 id="slot mapping"),
])
@pytest.mark.parametrize("count", [256, 257, 1000])
def test_counts_that_grow_with_the_input_are_not_capped(request_of, observed, expected, count):
    assert observed(composed_project(compose(native_project(5), request_of(count)))) == expected(count)


def test_ids_beyond_the_signed_range_keep_their_value():
    request = plain_request(assembly_id=2**64 - 1, parts=[{"part_id": 2**63, "material_index": 0}])
    object_ = composed_project(compose(native_project(), request))["objects"][0]
    assert (object_["id"], object_["volumes"][0]["id"]) == (2**64 - 1, 2**63)


def saved_parts(count):
    """The parts of a saved object: one printed body and `count` modifiers and negative volumes after it,
    the modifiers without a material of their own, as slicers save added boxes and cylinders."""
    parts = [{"part_id": 2, "name": "case_body.stl", "subtype": "normal_part", "material_index": 1}]
    for i in range(count):
        kind = ("modifier_part", "Generic-Box") if i % 2 == 0 else ("negative_part", "Generic-Cylinder")
        parts.append({"part_id": 3 + i, "name": f"{kind[1]} {i}", "subtype": kind[0]})
    return parts


def add_instanced_modifier(source):
    """A second volume 9, as a save holds an instanced modifier."""
    volumes = source["objects"][1]["volumes"]
    volumes[1]["name"] = "first 9"
    volumes.append({"id": 9, "name": "second 9", "type": "ParameterModifier", "volume_settings": {"extruder": 0}})


@pytest.mark.parametrize("source_ids, carried", [
    ([9, 8, 9], [(11, "first 9"), (12, "body"), (13, "second 9")]),
    ([9, 9], [(11, "first 9"), (12, "second 9")]),
    ([9], [(11, "first 9")]),
])
def test_parts_naming_a_repeated_volume_id_take_its_volumes_in_order(source_ids, carried):
    parts = [{"part_id": 11 + k, "source_part_id": source_id} for k, source_id in enumerate(source_ids)]
    entry = source_entry(model_index=1, source_model_settings_xml=with_source(add_instanced_modifier), parts=parts)
    object_ = composed_project(compose(native_project(5), objects_request(entry)))["objects"][0]
    assert [(volume["id"], volume["name"]) for volume in object_["volumes"]] == carried


def test_a_part_beyond_the_volumes_of_a_repeated_id_is_refused():
    parts = [{"part_id": 11 + k, "source_part_id": 9} for k in range(3)]
    entry = source_entry(model_index=1, source_model_settings_xml=with_source(add_instanced_modifier), parts=parts)
    assert refusal(native_project(5), objects_request(entry)) == prefixed("source volume metadata is missing")


def test_a_saved_object_keeps_every_modifier_and_negative_volume_with_its_name():
    request = plain_request(source_file="models/case_body.stl", parts=saved_parts(40))
    object_ = composed_project(compose(native_project(5), request))["objects"][0]
    assert object_["name"] == "case_body.stl"
    assert object_["volumes"][0] == {"id": 2, "name": "case_body.stl", "type": "ModelPart",
                                     "volume_settings": {"extruder": 2, "wipe_into_infill": False}}
    assert [(v["id"], v["name"], v["type"]) for v in object_["volumes"][1:3]] == [
        (3, "Generic-Box 0", "ParameterModifier"), (4, "Generic-Cylinder 1", "NegativeVolume")]
    assert [v["type"] for v in object_["volumes"]].count("ParameterModifier") == 20
    assert [v["type"] for v in object_["volumes"]].count("NegativeVolume") == 20
    assert {v["volume_settings"]["extruder"] for v in object_["volumes"][1:]} == {0}


@pytest.mark.parametrize("subtype, material, volume_type, extruder", [
    ("normal_part", 0, "ModelPart", 1),
    ("modifier_part", 4, "ParameterModifier", 5),
    ("negative_part", None, "NegativeVolume", 0),
    ("support_blocker", None, "SupportBlocker", 0),
    ("support_enforcer", None, "SupportEnforcer", 0),
    ("ParameterModifier", None, "ParameterModifier", 0),
    ("NegativeVolume", 2, "NegativeVolume", 3),
])
def test_part_subtypes_become_native_volume_types(subtype, material, volume_type, extruder):
    part = {"part_id": 2, "subtype": subtype}
    if material is not None:
        part["material_index"] = material
    volume = composed_project(compose(native_project(5), plain_request(parts=[part])))["objects"][0]["volumes"][0]
    assert (volume["type"], volume["volume_settings"]["extruder"]) == (volume_type, extruder)


@pytest.mark.parametrize("members, name", [
    ({}, None),
    ({"source_file": "case.stl"}, "case.stl"),
    ({"source_file": "3D/Objects/case.stl"}, "case.stl"),
    ({"source_file": "3D/Objects/case.stl", "name": "Case lid"}, "Case lid"),
    ({"name": ""}, ""),
])
def test_new_objects_are_named_by_their_entry_or_their_source_file(members, name):
    for request in (plain_request(**members), objects_request(new_entry(**members))):
        object_ = composed_project(compose(native_project(), request))["objects"][0]
        assert object_.get("name") == name


@pytest.mark.parametrize("request_, message", [
    (plain_request(parts=[{"part_id": 2, "material_index": 0, "subtype": "modifier"}]),
     "part subtype is not a native volume type: modifier"),
    (plain_request(parts=[{"part_id": 2, "material_index": 0, "subtype": 1}]),
     "part subtype is not a native volume type: 1"),
    (plain_request(parts=[{"part_id": 2, "material_index": 0, "subtype": "x" * 300}]),
     "part subtype is not a native volume type: " + "x" * 200 + "..."),
    (plain_request(parts=[{"part_id": 2, "material_index": 0, "name": ["body"]}]), "part name must be text"),
    (plain_request(name=7), "object name must be text"),
    (plain_request(source_file=None), "object source_file must be text"),
    (plain_request(parts=[{"part_id": 2, "subtype": "modifier_part", "material_index": 5}]),
     "part material index is outside native slots"),
])
def test_refused_names_and_subtypes(request_, message):
    assert refusal(native_project(5), request_) == prefixed(message)


def test_a_model_part_still_needs_its_material():
    assert refusal(native_project(5), plain_request(parts=[{"part_id": 2, "subtype": "normal_part"}])) == \
        "[json.exception.out_of_range.403] key 'material_index' not found"
