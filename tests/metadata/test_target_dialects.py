"""How the target's package dialect shapes the package, on crafted copies of the shipped documents."""
import json

import pytest

from compose_inputs import (
    BAMBU, QIDI, components_of, edited_target, merged_object, merged_request, part, plain_request, project,
)

SUMMARY = {"bbox_all": [0, 0, 1, 1], "filament_colors": ["#FFF"], "layer_height": 0.2, "nozzle_diameter": 0.4,
           "name": "n", "bed_type": "b"}


def run(crafted_data, document, *requests, settings=None):
    """Composes each request against `document` as the only installed target; one record per request."""
    files = {"translations/targets/target.json": document}
    calls = [("compose_model_metadata", json.dumps(settings or project()), json.dumps(r)) for r in requests]
    records = crafted_data(files, calls)
    return [{"result": json.loads(r["result"])} if "result" in r else r for r in records]


def error(message):
    return {"error": "ValueError", "message": message}


def roles(record):
    return [p["role"] for p in record["result"]["parts"]]


def part_content(record, role):
    return next(p["content"] for p in record["result"]["parts"] if p["role"] == role)


def with_components(slicer_id, **changes):
    def edit(document):
        components = components_of(document)
        for key, value in changes.items():
            if value is None:
                components.pop(key, None)
            else:
                components[key] = value
    return edited_target(slicer_id, edit)


def with_dialect(slicer_id, **changes):
    def edit(document):
        document["package_dialect"].update(changes)
    return edited_target(slicer_id, edit)


def test_contract_outside_the_builtin_list(crafted_data):
    document = edited_target("BambuStudio", lambda d: d["target_contract"].update(application_version="9.9"))
    assert run(crafted_data, document, plain_request(("BambuStudio", "9.9"))) == [
        error("unsupported metadata target slicer/version: BambuStudio/9.9")]


@pytest.mark.parametrize("settings_parts, message", [
    ({"model_settings": "Metadata/a.config", "slice_info": "/abs", "project_settings": "Metadata/a.config"},
     "package dialect settings-part paths must be distinct"),
    ({"model_settings": "Metadata/a.config", "slice_info": "Metadata\\b.config", "project_settings": "c"},
     "target settings parts.slice_info must be a non-empty relative resource path"),
    ({"model_settings": "Metadata/../a.config", "slice_info": "b", "project_settings": "c"},
     "target settings parts.model_settings must not contain a parent directory segment"),
    ({"model_settings": "a", "slice_info": "b"}, "settings parts is missing required field 'project_settings'"),
])
def test_settings_parts(crafted_data, settings_parts, message):
    document = with_dialect("BambuStudio", settings_parts=settings_parts)
    assert run(crafted_data, document, plain_request()) == [error(message)]


def test_component_descriptors_required_even_unused(crafted_data):
    placement = with_components("BambuStudio", wipe_tower_placement=None)
    assert run(crafted_data, placement, plain_request()) == [
        error("target metadata components is missing required field 'wipe_tower_placement'")]
    ranges = with_components("BambuStudio", layer_config_ranges=None)
    records = run(crafted_data, ranges, merged_request([merged_object()]),
                  plain_request(component_inputs={"layer_config_ranges": None}))
    assert records[0] == error("target metadata components is missing required field 'layer_config_ranges'")
    assert "layer_config_ranges" not in roles(records[1])


def test_part_paths_must_be_unique(crafted_data):
    summary = dict(components_of(edited_target("BambuStudio", lambda d: None))["plate_summary"],
                   path="Metadata/model_settings.config")
    document = with_components("BambuStudio", plate_summary=summary)
    assert run(crafted_data, document, plain_request(component_inputs={"plate_summary": SUMMARY})) == [
        error("metadata component plan contains a duplicate part role or path")]


def descriptor(name, **members):
    base = {"plate_summary": {"path": "Metadata/plate_1.json", "media_type": "application/json",
                              "bed_type_source": "input"},
            "cut_information": {"path": "Metadata/cut_information.xml", "media_type": "application/xml",
                                "cut_id": "0", "check_sum": "1", "connectors_cnt": "0"}}[name]
    return dict(base, **members)


@pytest.mark.parametrize("min_objects, written", [
    (None, True), (0, True), (1, True), (2, False), (1.9, True), (-1, False), (-0.5, True), (1e30, False), (True, True), (False, True),
])
def test_min_objects_gate(crafted_data, min_objects, written):
    members = {} if min_objects is None else {"min_objects": min_objects}
    document = with_components("BambuStudio", plate_summary=descriptor("plate_summary", **members))
    [record] = run(crafted_data, document, plain_request(component_inputs={"plate_summary": SUMMARY}))
    assert ("plate_summary" in roles(record)) == written


def test_min_objects_of_a_wrong_type(crafted_data):
    document = with_components("BambuStudio", plate_summary=descriptor("plate_summary", min_objects="2"))
    assert run(crafted_data, document, plain_request()) == [
        error("[json.exception.type_error.302] type must be number, but is string")]
    document = with_components("BambuStudio", cut_information="yes")
    assert run(crafted_data, document, plain_request()) == [
        error("[json.exception.type_error.306] cannot use value() with string")]


def test_cut_information_gate_counts_merged_objects(crafted_data):
    document = with_components("BambuStudio", cut_information=descriptor("cut_information", min_objects=3))
    objects = [merged_object(i + 1, 10 + i, ((20 + i, 1),)) for i in range(3)]
    records = run(crafted_data, document, merged_request(objects), merged_request(objects[:2]))
    assert "cut_information" in roles(records[0]) and "cut_information" not in roles(records[1])
    assert part_content(records[0], "cut_information").count("<object id=") == 3


def test_single_object_id_names_the_plain_object(crafted_data):
    document = with_components("BambuStudio", cut_information=descriptor("cut_information", single_object_id=7))
    [record] = run(crafted_data, document, plain_request())
    assert '<object id="7">' in part_content(record, "cut_information")


@pytest.mark.parametrize("maps, volume_maps, count, expected", [
    ("sequential", "", 4, ['<metadata key="filament_maps" value="1 2 3 4"/>']),
    ("constant_one", "constant_zero", 4,
     ['<metadata key="filament_maps" value="1 1 1 1"/>', '<metadata key="filament_volume_maps" value="0 0 0 0"/>']),
    ("constant_one", "", 0, ['<metadata key="filament_maps" value=""/>']),
    ("other", "", None, []),
    ("sequential", "", 256, None),
    ("sequential", "", 257, "request.active_material_count must not exceed 256"),
    ("sequential", "", None, "request is missing required field 'active_material_count'"),
    ("", "constant_zero", -1, "request.active_material_count must be a non-negative integer ID"),
])
def test_filament_maps(crafted_data, maps, volume_maps, count, expected):
    document = with_components("BambuStudio", filament_maps=maps, filament_volume_maps=volume_maps)
    request = plain_request() if count is None else plain_request(active_material_count=count)
    [record] = run(crafted_data, document, request)
    if isinstance(expected, str):
        assert record == error(expected)
        return
    settings = part_content(record, "model_settings")
    if expected is None:
        assert " ".join(str(i) for i in range(1, 257)) in settings
        return
    lines = [line.strip() for line in settings.splitlines() if "filament_maps" in line or "filament_volume" in line]
    assert lines == expected


def test_filament_map_mode_must_be_text(crafted_data):
    document = with_components("BambuStudio", filament_map_mode="")
    assert run(crafted_data, document, plain_request()) == [
        error("target metadata components.filament_map_mode must be non-empty text")]
    document = with_components("BambuStudio", filament_maps=1)
    assert run(crafted_data, document, plain_request()) == [
        error("[json.exception.type_error.302] type must be string, but is number")]


SOURCE_SLICE_INFO = '<?xml version="1.0"?><config><header><uuid value="{}"/></header></config>'


@pytest.mark.parametrize("members, expected", [
    ({"slice_uuid": "6f1c-22"}, '<uuid value="6f1c-22"/>'),
    ({"slice_uuid": "x", "source_slice_info_xml": SOURCE_SLICE_INFO.format("from-source")}, '<uuid value="from-source"/>'),
    ({"slice_uuid": "x", "source_slice_info_xml": SOURCE_SLICE_INFO.format("")},
     "metadata request.source_slice_info_xml has no uuid"),
    ({"source_slice_info_xml": "<config><uuid value='a'/></config>"}, "metadata request.source_slice_info_xml has no uuid"),
    ({"source_slice_info_xml": "<config>"}, "metadata request.source_slice_info_xml is invalid XML"),
    ({"source_slice_info_xml": ""}, "metadata request.source_slice_info_xml must be non-empty text"),
    ({}, "metadata request is missing required field 'slice_uuid'"),
    ({"slice_uuid": "a\u0001b"}, "metadata request.slice_uuid contains an invalid XML 1.0 character at byte 1"),
])
def test_slice_uuid(crafted_data, members, expected):
    document = with_components("BambuStudio", slice_uuid=True)
    [record] = run(crafted_data, document, plain_request(**members))
    if expected.startswith("<"):
        slice_info = part_content(record, "slice_info")
        assert slice_info.endswith(f'value="02.08.02.61"/>\n        {expected}\n    </header>\n</config>\n')
    else:
        assert record == error(expected)


def test_slice_headers(crafted_data):
    headers = [{"name": "X-A", "value": ""}, {"name": "X-B", "value": "1 & 2"}]
    [record] = run(crafted_data, with_dialect("BambuStudio", slice_headers=headers), plain_request())
    assert part_content(record, "slice_info") == (
        '<?xml version="1.0" encoding="UTF-8"?>\n<config>\n    <header>\n'
        '        <header_item key="X-A" value=""/>\n        <header_item key="X-B" value="1 &amp; 2"/>\n'
        "    </header>\n</config>\n")
    for bad, message in [
        (headers + [{"name": "X-A", "value": "2"}], "package dialect.slice_headers contains duplicate names"),
        ([], "package dialect.slice_headers must be a non-empty array"),
        (["X-A"], "package dialect.slice_headers entries must be objects"),
        ([{"name": "X-A"}], "slice header is missing required field 'value'"),
        ([{"name": "X-\u0007", "value": ""}], "target.package_dialect.slice_headers[0].name contains an invalid XML 1.0 character at byte 2"),
    ]:
        assert run(crafted_data, with_dialect("BambuStudio", slice_headers=bad), plain_request()) == [error(message)]


def test_object_name_from_source_file(crafted_data):
    records = run(crafted_data, with_components("BambuStudio", object_name_from_source_file=True), plain_request())
    assert '<metadata key="name" value="models/cube"/>' in part_content(records[0], "model_settings")
    assert run(crafted_data, with_components("BambuStudio", object_name_from_source_file="yes"), plain_request()) == [
        error("[json.exception.type_error.302] type must be boolean, but is string")]
    # QIDIStudio names the object without reading the flag
    records = run(crafted_data, with_components("QIDIStudio", object_name_from_source_file="yes"), plain_request(QIDI))
    assert '<metadata key="name" value="models/cube"/>' in part_content(records[0], "model_settings")


SEQUENCE = {"path": "Metadata/filament_sequence.json", "media_type": "application/json", "plate_key": "plate_1",
            "sequence_key": "sequence", "merge_sequence_keys": ["merged", "merged", "sequence"]}


def test_filament_sequence_merge_keys(crafted_data):
    qidi = with_components("QIDIStudio", filament_sequence=SEQUENCE)
    [record] = run(crafted_data, qidi, plain_request(QIDI))
    assert part_content(record, "filament_sequence") == '{"plate_1":{"merged":[],"sequence":[]}}'
    bambu = with_components("BambuStudio", filament_sequence=SEQUENCE)
    plain, merged = run(crafted_data, bambu, plain_request(), merged_request([merged_object()]))
    assert part_content(plain, "filament_sequence") == '{"plate_1":{"sequence":[]}}'
    assert part_content(merged, "filament_sequence") == '{"plate_1":{"merged":[],"sequence":[]}}'
    wrong = with_components("QIDIStudio", filament_sequence=dict(SEQUENCE, merge_sequence_keys=["a", 2]))
    assert run(crafted_data, wrong, plain_request(QIDI)) == [
        error("[json.exception.type_error.302] type must be string, but is number")]
    # a single text names one key, null none: the declared value is walked as it is
    for keys, expected in [("merged", '{"plate_1":{"merged":[],"sequence":[]}}'), (None, '{"plate_1":{"sequence":[]}}')]:
        document = with_components("QIDIStudio", filament_sequence=dict(SEQUENCE, merge_sequence_keys=keys))
        [record] = run(crafted_data, document, plain_request(QIDI))
        assert part_content(record, "filament_sequence") == expected
    missing = with_components("QIDIStudio", filament_sequence=dict(SEQUENCE, plate_key=""))
    assert run(crafted_data, missing, plain_request(QIDI)) == [error("target filament sequence.plate_key must be non-empty text")]


def test_content_types(crafted_data):
    types = [{"extension": "json", "media_type": "application/json", "note": "kept"},
             {"extension": "JSON", "media_type": "application/json"}]
    [record] = run(crafted_data, with_components("BambuStudio", content_types=types), plain_request())
    assert record["result"]["content_types"] == types
    for bad, message in [
        (types + [{"extension": "json", "media_type": "text/plain"}],
         "target metadata components contain duplicate content-type extensions"),
        ([], "target metadata components.content_types must be a non-empty array"),
        (["json"], "target metadata components.content_types[0] must be an object"),
        ([{"extension": "json"}], "target metadata components.content_types[0] is missing required field 'media_type'"),
    ]:
        assert run(crafted_data, with_components("BambuStudio", content_types=bad), plain_request()) == [error(message)]


@pytest.mark.parametrize("changes, message", [
    ({"root_external_metadata_names": ["Title", "Nope"]},
     "package dialect.root_external_metadata_names references unknown root metadata: Nope"),
    ({"root_external_metadata_names": [""]}, "package dialect.root_external_metadata_names entries must be non-empty text"),
    ({"root_external_metadata_names": ["Title", "Title"]}, "package dialect.root_external_metadata_names contains duplicate names"),
    ({"root_metadata": [{"name": "Application"}]}, "root metadata is missing required field 'value'"),
    ({"root_metadata": [{"name": "A", "value": ""}, {"name": "A", "value": "x"}]},
     "package dialect.root_metadata contains duplicate names"),
    ({"namespaces": [{"prefix": "p", "uri": "a"}, {"prefix": "p", "uri": "b"}]},
     "package dialect.namespaces contains duplicate prefixes"),
    ({"namespaces": [{"prefix": "p"}]}, "namespace is missing required field 'uri'"),
    ({"root_metadata_merge_policy": ""}, "package dialect.root_metadata_merge_policy must be non-empty text"),
])
def test_root_model_checks(crafted_data, changes, message):
    assert run(crafted_data, with_dialect("BambuStudio", **changes), plain_request()) == [error(message)]


def test_empty_external_names(crafted_data):
    [record] = run(crafted_data, with_dialect("BambuStudio", root_external_metadata_names=[]), plain_request())
    assert record["result"]["root_model"]["external_metadata"] == []


def relationships_target(part_roles, **components):
    declared = {"source": "3D/3dmodel.model", "type": "T", "id_prefix": "rel-", "part_roles": part_roles}
    return with_components("BambuStudio", model_relationships=declared, **components)


def test_part_role_relationships(crafted_data):
    document = relationships_target(["model_settings", "wipe_tower_placement", "slice_info", "plate_summary"],
                                    plate_summary=descriptor("plate_summary", min_objects=2))
    [record] = run(crafted_data, document, plain_request(component_inputs={"plate_summary": SUMMARY}))
    assert record["result"]["relationships"] == [
        {"id": "rel-0", "source": "3D/3dmodel.model", "target": "/Metadata/model_settings.config", "type": "T"},
        {"id": "rel-1", "source": "3D/3dmodel.model", "target": "/Metadata/slice_info.config", "type": "T"},
        {"id": "rel-2", "source": "", "target": "/Metadata/plate_1.png",
         "type": "http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail"},
        {"id": "rel-5", "source": "", "target": "/Metadata/plate_1_small.png",
         "type": "http://schemas.bambulab.com/package/2021/cover-thumbnail-small"},
    ]
    for part_roles, message in [
        (["model_settings", "gcode"], "target model relationship references an unknown metadata part role"),
        ([1], "target model relationship part_roles entries must be text"),
        (["settings_media_type"], "[json.exception.type_error.306] cannot use value() with string"),
    ]:
        assert run(crafted_data, relationships_target(part_roles), plain_request()) == [error(message)]


def test_resource_relationships_and_thumbnails_of_a_resource_role(crafted_data):
    [record] = run(crafted_data, relationships_target(["thumbnail", "top_thumbnail"]), plain_request())
    assert [r["target"] for r in record["result"]["relationships"]] == [
        "/Metadata/plate_1.png", "/Metadata/top_1.png", "/Metadata/plate_1.png", "/Metadata/plate_1_small.png"]


RESOURCE = {"role": "extra", "path": "Metadata/extra.png", "media_type": "image/png"}


@pytest.mark.parametrize("resources, required, request_members, message", [
    ([RESOURCE, dict(RESOURCE, path="b.png")], None, {}, "target metadata components contain duplicate resource roles"),
    ([RESOURCE, dict(RESOURCE, role="b", model_field="f"), dict(RESOURCE, role="c", model_field="f")], None, {},
     "target metadata components contain duplicate model fields"),
    ([dict(RESOURCE, path="../x.png")], None, {},
     "target metadata components.resources[0].path must not contain a parent directory segment"),
    ([dict(RESOURCE, model_field="thumb")], {"extra": "thumbnail_file"}, {},
     "target metadata components.resources[0].model_field for role extra must be thumbnail_file"),
    ([RESOURCE], {"extra": "thumbnail_file"}, {},
     "target metadata components.resources[0].model_field is required for role extra (expected thumbnail_file)"),
    ([RESOURCE], {"zeta": "z", "beta": "b"}, {},
     "target metadata components.required_model_fields references unknown role beta (expected b)"),
    ([RESOURCE], {"extra": ""}, {}, "target metadata components.required_model_fields must map roles to non-empty text"),
    ([dict(RESOURCE, relationship={"source": "", "type": "t"})], None, {},
     "target metadata components.resources[0] is missing required field 'id'"),
    (["x"], None, {"resource_roles": []}, "target metadata components.resources[0] must be an object"),
    ([], None, {}, "target metadata components.resources must be a non-empty array"),
])
def test_resource_declarations(crafted_data, resources, required, request_members, message):
    document = with_components("BambuStudio", resources=resources, required_model_fields=required)
    assert run(crafted_data, document, plain_request(**request_members)) == [error(message)]


def test_unrequested_resources_may_share_a_model_field(crafted_data):
    resources = [dict(RESOURCE, role="b", model_field="f", relationship="unread"),
                 dict(RESOURCE, role="c", model_field="f", path="c.png"),
                 dict(RESOURCE, relationship={"source": "", "id": "r9", "type": "t"})]
    document = with_components("BambuStudio", resources=resources, required_model_fields=None)
    [record] = run(crafted_data, document, plain_request(resource_roles=["extra"]))
    assert [p["role"] for p in record["result"]["parts"] if "resource_role" in p] == ["extra"]
    assert record["result"]["relationships"] == [
        {"id": "r9", "source": "", "target": "/Metadata/extra.png", "type": "t"}]


def test_build_item_properties(crafted_data):
    document = with_components("BambuStudio", build_item_properties={"printable": 1})
    merged, plain = run(crafted_data, document, merged_request([merged_object()]), plain_request())
    assert merged == error("target build_item_properties values must be text")
    assert "build_items" not in plain["result"]
    [record] = run(crafted_data, with_components("BambuStudio", build_item_properties=None),
                   merged_request([merged_object()]))
    assert record["result"]["build_items"][0]["properties"] == {}


def test_merged_source_identity_accepts_the_target_application(crafted_data):
    document = with_dialect("BambuStudio", merged_source_identity={"name": "Application", "value": "Bambu-any"})
    accepted = merged_object(source_root_metadata={"Application": "BambuStudio-02.08.02.61"})
    own = merged_object(2, 11, ((30, 1),), source_root_metadata={"Application": "Bambu-any"})
    other = merged_object(source_root_metadata={"Application": "OrcaSlicer-2.4.2"})
    records = run(crafted_data, document, merged_request([accepted, own]), merged_request([other]))
    assert "result" in records[0]
    assert records[1] == error("request.objects[0] source identity does not match target Application=Bambu-any")
    nameless = with_dialect("BambuStudio", merged_source_identity={"value": "x"})
    assert run(crafted_data, nameless, merged_request([accepted])) == [
        error("package dialect.source_identity is missing required field 'name'")]


def test_custom_gcode_part_needs_its_descriptor(crafted_data):
    [record] = run(crafted_data, with_components("BambuStudio", custom_gcode_per_layer=None), plain_request())
    assert "custom_gcode_per_layer" not in roles(record)


def test_media_type_and_path_are_read_after_the_content(crafted_data):
    fields = components_of(edited_target("BambuStudio", lambda d: None))["layer_config_ranges"]["option_fields"]
    document = with_components("BambuStudio", layer_config_ranges={"option_fields": fields})
    empty = plain_request(component_inputs={"layer_config_ranges": {"model_index": 1, "ranges": []}})
    ranges = plain_request(component_inputs={"layer_config_ranges": {"model_index": 1, "ranges": [{"min_z": 0, "max_z": 1}]}})
    records = run(crafted_data, document, empty, ranges)
    assert "layer_config_ranges" not in roles(records[0])
    assert records[1] == error("target layer config ranges is missing required field 'media_type'")


def test_plate_summary_descriptor_options(crafted_data):
    fixed = descriptor("plate_summary", bed_type_source="target", bed_type="Textured PEI Plate", filament_entries="empty")
    inputs = {"plate_summary": SUMMARY}
    [record] = run(crafted_data, with_components("BambuStudio", plate_summary=fixed), plain_request(component_inputs=inputs))
    summary = json.loads(part_content(record, "plate_summary"))
    assert (summary["bed_type"], summary["filament_colors"], summary["filament_ids"]) == ("Textured PEI Plate", [], [])
    without_bed = descriptor("plate_summary", bed_type_source="")
    assert run(crafted_data, with_components("BambuStudio", plate_summary=without_bed),
               plain_request(component_inputs=inputs)) == [error("target plate summary is missing required field 'bed_type'")]
