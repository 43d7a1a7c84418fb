import json

import pytest

from target_data import acme_source

MACHINE = "profiles/acme-one.json"


@pytest.fixture
def listed(acme):
    acme.write("native_project_sources/" + MACHINE, {"inherits": "base", "printer_model": "Acme One"})
    acme.write("native_project_sources/profiles/base.json", {"nozzle_diameter": ["0.4"], "bed_shape": ["0x0"]})
    acme.index([], {MACHINE: {"inherits:base": "profiles/base.json"}})
    return acme


def test_entry_members_and_order_byte_for_byte(listed):
    source = acme_source(
        MACHINE,
        source_machine_profile_name="Acme One 0.4 喷嘴",
        availability={"machine": "available", "process": "available", "material": "missing", "reason": "r"},
        default_print_profile_name="0.20mm Standard",
        compatibility_project={"source_slicer_id": "Other", "path": "projects/one.3mf"},
        print_profile_options=[{"name": "ignored"}],
    )
    listed.index([source], {MACHINE: {"inherits:base": "profiles/base.json"}})
    assert listed.call("native_project_source_catalog", "Acme") == (
        "ok",
        '{"application_version":"1.0","schema_version":1,"slicer_id":"Acme","sources":[{"availability":'
        '{"machine":"available","material":"missing","process":"available","reason":"r"},"compatibility_project":'
        '{"path":"projects/one.3mf","source_slicer_id":"Other"},"default_print_profile_name":"0.20mm Standard",'
        '"hardware_settings":{"nozzle_diameter":["0.4"],"printer_model":"Acme One"},"machine_uid":"acme-one",'
        '"nozzle_uid":"nozzle-0.4","source_machine_profile_name":"Acme One 0.4 喷嘴"}]}',
    )


def test_absent_members_take_their_defaults(listed):
    listed.write("native_project_sources/profiles/bare.json", {"bed_shape": ["0x0"]})
    listed.index([acme_source("profiles/bare.json")], {})
    assert listed.call("list_machines", "Acme", "1.0")[1]["sources"] == [
        {
            "availability": {},
            "compatibility_project": None,
            "default_print_profile_name": "",
            "hardware_settings": {},
            "machine_uid": "acme-one",
            "nozzle_uid": "nozzle-0.4",
            "source_machine_profile_name": "Acme One 0.4 nozzle",
        }
    ]


def test_every_machine_of_the_slicer_version_is_listed_in_index_order(listed):
    listed.target("Acme", "2.0")
    unversioned = acme_source(MACHINE, machine_uid="unversioned")
    del unversioned["application_version"]
    listed.index(
        [
            acme_source(MACHINE, machine_uid="second", nozzle_uid="n2"),
            "not an object",
            acme_source(MACHINE, slicer_id="Other", machine_uid="other slicer"),
            acme_source(MACHINE, slicer_id="acme", machine_uid="lower case"),
            acme_source(MACHINE, application_version="2.0", machine_uid="other version"),
            unversioned,
            acme_source(MACHINE, machine_uid="first", nozzle_uid="n1"),
        ],
        {MACHINE: {"inherits:base": "profiles/base.json"}},
    )
    first, second = listed.run(("list_machines", "Acme", "1.0"), ("list_machines", "Acme", "2.0"))
    assert [(s["machine_uid"], s["nozzle_uid"]) for s in first[1]["sources"]] == [("second", "n2"), ("first", "n1")]
    assert [s["machine_uid"] for s in second[1]["sources"]] == ["other version"]


def test_a_version_without_sources_lists_none(listed):
    assert listed.call("list_machines", "Acme", "1.0") == (
        "ok",
        {"application_version": "1.0", "schema_version": 1, "slicer_id": "Acme", "sources": []},
    )


@pytest.mark.parametrize(
    "members, message",
    [
        ({"machine_profile_path": ""}, "native source requires non-empty 'machine_profile_path'"),
        ({"machine_uid": 7}, "native source requires non-empty 'machine_uid'"),
        ({"nozzle_uid": ""}, "native source requires non-empty 'nozzle_uid'"),
        ({"source_machine_profile_name": None}, "native source requires non-empty 'source_machine_profile_name'"),
        (
            {"default_print_profile_name": 5},
            "invalid native source catalog JSON: [json.exception.type_error.302] type must be string, but is number",
        ),
        (
            {"application_version": 1.0},
            "invalid native source catalog JSON: [json.exception.type_error.302] type must be string, but is number",
        ),
        ({"machine_profile_path": "profiles/absent.json"}, "native source profile is missing: profiles/absent.json"),
    ],
)
def test_listed_entry_failures_end_the_listing(listed, members, message):
    listed.index([acme_source(MACHINE), acme_source(MACHINE, **members)], {MACHINE: {"inherits:base": "profiles/base.json"}})
    assert listed.call("list_machines", "Acme", "1.0") == ("ValueError", message)


def test_a_broken_profile_and_a_link_loop_fail_the_listing(listed):
    listed.write("native_project_sources/profiles/broken.json", "{")
    listed.index([acme_source("profiles/broken.json")], {})
    assert listed.call("list_machines", "Acme", "1.0") == (
        "ValueError",
        "invalid native profile JSON: [json.exception.parse_error.101] parse error at line 1, column 2: "
        "syntax error while parsing object key - unexpected end of input; expected string literal",
    )
    listed.symlink("native_project_sources/loop", "loop")
    listed.index([acme_source("loop/machine.json")], {})
    assert listed.call("list_machines", "Acme", "1.0") == (
        "ValueError",
        "native source catalog file access failed: filesystem error: status: Too many levels of symbolic links "
        f"[{listed.native_root / 'loop/machine.json'}]",
    )


@pytest.mark.parametrize(
    "index_text, message",
    [
        (None, "native project source file is missing: {native}/source-index.json"),
        ("[]", "native source index must be a JSON object"),
        ('{"schema_version": 1, "sources": []', None),
        ({"schema_version": "1", "sources": [], "references": {}}, "native source index has an unsupported schema"),
        ({"schema_version": 2, "sources": [], "references": {}}, "native source index has an unsupported schema"),
        ({"sources": [], "references": {}}, "native source index has an unsupported schema"),
        ({"schema_version": 1, "sources": {}, "references": {}}, "native source index has an unsupported schema"),
        ({"schema_version": 1, "sources": []}, "native source index has an unsupported schema"),
        ({"schema_version": 1, "sources": [], "references": []}, "native source index has an unsupported schema"),
        ({"schema_version": 1.0, "sources": [], "references": {}, "extra": True}, None),
    ],
)
def test_index_schema(acme, index_text, message):
    if index_text is not None:
        acme.write("native_project_sources/source-index.json",
                   index_text if isinstance(index_text, str) else json.dumps(index_text))
    kind, result = acme.call("list_machines", "Acme", "1.0")
    if message is None and isinstance(index_text, str):
        assert (kind, result.startswith("invalid native source index JSON: [json.exception.parse_error.101]")) == (
            "ValueError", True)
    elif message is None:
        assert (kind, result["sources"]) == ("ok", [])
    else:
        assert (kind, result) == ("ValueError", message.format(native=acme.native_root))


def test_prusaslicer_has_its_own_catalog(tree):
    tree.target("PrusaSlicer", "2.9.0")
    tree.write("native_project_sources/source-index.json", "broken")
    assert tree.call("native_project_source_catalog", "PrusaSlicer") == ("ValueError", "unsupported PrusaSlicer version")
    tree.target("PrusaSlicer", "3.0.0-alpha12", name="PrusaSlicer-2.9.0")
    tree.target("prusaslicer", "3.0.0-alpha12")
    prusa, lower_case = tree.run(
        ("native_project_source_catalog", "PrusaSlicer"), ("native_project_source_catalog", "prusaslicer")
    )
    # The PrusaSlicer 3 road never reads the shared index; the same id in lower case does.
    assert prusa[0] == "ValueError" and "native source index" not in prusa[1]
    assert lower_case[0] == "ValueError" and lower_case[1].startswith("invalid native source index JSON: ")
