import pytest

SOURCE = {"kind": "curated", "exact_application_definitions": False}
CONTRACT = {
    "fields": {"layer_height": {"type": "float"}, "wall_loops": {"type": "int"}},
    "aliases": {"wall_count": "wall_loops", "layer": "layer_height"},
    "unsupported_fields": [],
    "source": SOURCE,
}
DEFINITIONS = {
    "converted": "Reviewed input alias or value mapping in process_settings_contract",
    "sdk_not_supported": "Native evidence exists, but this process override API does not accept the field; "
    "other Zorvik APIs may own it",
    "supported": "Accepted native field in Zorvik's explicit process override API",
    "target_not_supported": "Used only for a canonical enum token excluded by an exact native parse map; "
    "legacy replacements and feature interactions remain outside scope",
    "unverified": "Native support is not established for this version; absent keys have this status too",
}


def inventory(fields, **members):
    return {"slicer_id": "Acme", "application_version": "1.0", "source": SOURCE, "fields": fields, **members}


@pytest.fixture
def fields_tree(tree):
    tree.target("Acme", "1.0", process_settings_contract=CONTRACT)
    tree.write(
        "translations/supported-targets.json",
        {
            "targets": [
                {"slicer_id": "Other", "application_version": "1.0", "filename": "other.json"},
                {"slicer_id": "Acme", "application_version": "1.0", "filename": "acme-1.0.json"},
                {"slicer_id": "Acme", "application_version": "1.0", "filename": "later.json"},
            ]
        },
    )
    return tree


def test_ordinary_report_statuses_counts_and_contract(fields_tree):
    fields_tree.write(
        "translations/native-fields/acme-1.0.json",
        inventory(
            {
                "layer_height": {"profile_groups": ["process"], "process_override_status": "stale"},
                "wall_loops": {"native_export_shape": None, "profile_groups": ["filament", "process"], "note": "kept"},
                "bed_temperature": {"native_export_shape": "scalar", "profile_groups": ["filament"]},
                "ironing": {"definitions": [{"name": "x"}], "profile_groups": ["process"]},
                "travel": {},
            },
            notes="kept",
            summary={"old": 1},
            status_definitions={},
        ),
    )
    assert fields_tree.call("list_native_fields", "Acme") == (
        "ok",
        {
            "application_version": "1.0",
            "fields": {
                "bed_temperature": {
                    "native_export_shape": "scalar",
                    "process_override_status": "sdk_not_supported",
                    "profile_groups": ["filament"],
                },
                "ironing": {
                    "definitions": [{"name": "x"}],
                    "process_override_status": "unverified",
                    "profile_groups": ["process"],
                },
                "layer_height": {"process_override_status": "supported", "profile_groups": ["process"]},
                "travel": {"process_override_status": "unverified"},
                "wall_loops": {
                    "native_export_shape": None,
                    "note": "kept",
                    "process_override_status": "supported",
                    "profile_groups": ["filament", "process"],
                },
            },
            "input_aliases": {
                "layer": {"native_field": "layer_height", "status": "converted"},
                "wall_count": {"native_field": "wall_loops", "status": "converted"},
            },
            "notes": "kept",
            "process_settings_contract": CONTRACT,
            "slicer_id": "Acme",
            "source": SOURCE,
            "status_definitions": DEFINITIONS,
            "summary": {
                "observed_native_fields": 5,
                "process_profile_observed_fields": 3,
                "process_profile_supported_fields": 2,
                "sdk_not_supported": 1,
                "supported": 2,
                "unverified": 2,
            },
        },
    )


@pytest.mark.parametrize(
    "definitions, status",
    [
        ([{"conditions": ["a"]}, {"conditions": []}], "unverified"),
        ([{"conditions": ["a"]}, {"name": "plain"}], "sdk_not_supported"),
        ([], "unverified"),
    ],
)
def test_exact_application_definitions_count_as_evidence(tree, definitions, status):
    source = {"exact_application_definitions": True}
    tree.target("Acme", "1.0", process_settings_contract={**CONTRACT, "source": source})
    tree.write("translations/supported-targets.json", {"targets": [{"slicer_id": "Acme", "application_version": "1.0",
                                                                     "filename": "a.json"}]})
    tree.write("translations/native-fields/a.json", inventory({"f": {"definitions": definitions}}, source=source))
    report = tree.call("list_native_fields", "Acme", "1.0")[1]
    assert report["fields"]["f"]["process_override_status"] == status


@pytest.mark.parametrize(
    "field, outcome",
    [
        ({"native_export_shape": "scalar"}, ("ok", "supported")),
        ({}, ("ValueError", "[json.exception.type_error.306] cannot use value() with string")),
    ],
)
def test_evidence_is_weighed_for_accepted_fields_too(tree, field, outcome):
    # Without native_export_shape the evidence reads source.exact_application_definitions,
    # which needs an object source, whether or not the contract accepts the field.
    tree.target("Acme", "1.0", process_settings_contract={**CONTRACT, "source": "curated"})
    tree.write("translations/supported-targets.json", {"targets": [{"slicer_id": "Acme", "application_version": "1.0",
                                                                     "filename": "a.json"}]})
    tree.write("translations/native-fields/a.json", inventory({"layer_height": field}, source="curated"))
    kind, result = tree.call("list_native_fields", "Acme", "1.0")
    assert (kind, result["fields"]["layer_height"]["process_override_status"] if kind == "ok" else result) == outcome


@pytest.mark.parametrize(
    "members",
    [{"slicer_id": "Acme2"}, {"application_version": "1.0.1"}, {"source": {**SOURCE, "kind": "other"}}],
)
def test_inventory_provenance_must_match_the_target(fields_tree, members):
    fields_tree.write("translations/native-fields/acme-1.0.json", inventory({}, **members))
    assert fields_tree.call("list_native_fields", "Acme", "1.0") == (
        "ValueError",
        "native field inventory provenance differs from process contract; refresh both together",
    )


@pytest.mark.parametrize(
    "targets, message",
    [
        ([{"slicer_id": "Acme", "application_version": "2.0", "filename": "x.json"}],
         "native field inventory is unavailable for selected target"),
        ([{"slicer_id": "Acme", "application_version": "1.0", "filename": ""}], "target requires non-empty 'filename'"),
        ([{"slicer_id": "Acme", "application_version": "1.0", "filename": "absent.json"}],
         "native source profile is missing: translations/native-fields/absent.json"),
        ([{"slicer_id": "Acme", "application_version": "1.0", "filename": "../targets/Acme-1.0.json"}],
         "native source path contains traversal: translations/native-fields/../targets/Acme-1.0.json"),
        ([{"slicer_id": "Acme", "filename": "x.json"}],
         "[json.exception.out_of_range.403] key 'application_version' not found"),
    ],
)
def test_inventory_lookup_failures(tree, targets, message):
    tree.target("Acme", "1.0", process_settings_contract=CONTRACT)
    tree.write("translations/supported-targets.json", {"targets": targets})
    assert tree.call("list_native_fields", "Acme", "1.0") == ("ValueError", message)


PRUSA_PROCESS = {"fields": {"layer_height": {}, "bed_shape": {}}, "source": {"kind": "prusa schema"}}
PRUSA_MATERIAL = {"fields": {"temperature": {}}}


@pytest.fixture
def prusa_tree(tree):
    tree.target(
        "PrusaSlicer",
        "3.0.0-alpha12",
        project_format="prusa3",
        process_settings_contract=PRUSA_PROCESS,
        material_settings_contract=PRUSA_MATERIAL,
    )
    return tree


def test_prusa3_report_is_built_from_the_schema(prusa_tree):
    # The repeated print item replaces the first one and is counted once.
    prusa_tree.write(
        "native_project_sources/prusa-3/schema.json",
        {
            "print": {"items": [{"name": "layer_height", "type": "coFloat"}, {"name": "perimeters"},
                                {"name": "layer_height", "type": "coFloats"}]},
            "printer": {"items": [{"name": "bed_shape", "type": "coPoints"}]},
            "filament": {"items": [{"name": "temperature"}, {"name": "filament_type"}]},
        },
    )
    assert prusa_tree.call("list_native_fields", "PrusaSlicer") == (
        "ok",
        {
            "application_version": "3.0.0-alpha12",
            "fields": {
                "filament.filament_type": {
                    "definitions": [{"name": "filament_type"}],
                    "material_override_status": "sdk_not_supported",
                    "process_override_status": "sdk_not_supported",
                    "profile_groups": ["filament"],
                },
                "filament.temperature": {
                    "definitions": [{"name": "temperature"}],
                    "material_override_status": "supported",
                    "process_override_status": "sdk_not_supported",
                    "profile_groups": ["filament"],
                },
                "print.layer_height": {
                    "definitions": [{"name": "layer_height", "type": "coFloats"}],
                    "process_override_status": "supported",
                    "profile_groups": ["print"],
                },
                "print.perimeters": {
                    "definitions": [{"name": "perimeters"}],
                    "process_override_status": "sdk_not_supported",
                    "profile_groups": ["print"],
                },
                "printer.bed_shape": {
                    "definitions": [{"name": "bed_shape", "type": "coPoints"}],
                    "process_override_status": "sdk_not_supported",
                    "profile_groups": ["printer"],
                },
            },
            "material_settings_contract": PRUSA_MATERIAL,
            "process_settings_contract": PRUSA_PROCESS,
            "slicer_id": "PrusaSlicer",
            "source": {"kind": "prusa schema"},
            "summary": {"observed_native_fields": 5, "sdk_not_supported": 4, "supported": 1, "unverified": 0},
        },
    )


@pytest.mark.parametrize(
    "schema, message",
    [
        (None, "native project source file is missing: {root}/native_project_sources/prusa-3/schema.json"),
        ("[1]", "Prusa native schema must be a JSON object"),
        ({"print": {"items": []}, "printer": {"items": []}}, "[json.exception.out_of_range.403] key 'filament' not found"),
        ({"print": {"items": [{"name": 3}]}}, "[json.exception.type_error.302] type must be string, but is number"),
    ],
)
def test_prusa3_schema_failures(prusa_tree, schema, message):
    if schema is not None:
        prusa_tree.write("native_project_sources/prusa-3/schema.json", schema)
    assert prusa_tree.call("list_native_fields", "PrusaSlicer", "3.0.0-alpha12") == (
        "ValueError",
        message.format(root=prusa_tree.root),
    )
