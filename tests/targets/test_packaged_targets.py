import json

import pytest

EMPTY_INDEX = {"schema_version": 1, "sources": [], "references": {}}
BROKEN = ("invalid packaged target JSON: [json.exception.parse_error.101] parse error at line 1, column 2: "
          "syntax error while parsing object key - unexpected end of input; expected string literal")


@pytest.fixture
def targets(tree):
    tree.target("Acme", "1.0")
    tree.target("Acme", "2.0")
    tree.target("Solo", "5")
    tree.write("native_project_sources/source-index.json", EMPTY_INDEX)
    return tree


def test_a_slicer_with_two_versions_is_selected_by_version(targets):
    assert targets.run(
        ("metadata_target", "Acme"),
        ("list_machines", "Acme", "1.0"),
        ("list_machines", "Acme", "2.0"),
        ("metadata_target", "Solo"),
        ("metadata_target", "solo"),
        ("list_machines", "Acme", "3.0"),
    ) == [
        ("RuntimeError", "packaged slicer/version selection is not unique"),
        ("ok", {"application_version": "1.0", "schema_version": 1, "slicer_id": "Acme", "sources": []}),
        ("ok", {"application_version": "2.0", "schema_version": 1, "slicer_id": "Acme", "sources": []}),
        ("ok", '{"application_version":"5","slicer_id":"Solo"}'),
        ("RuntimeError", "unsupported metadata target version: solo "),
        ("ValueError", "unsupported metadata target version: Acme 3.0"),
    ]


def test_only_json_entries_are_read_and_each_must_be_a_target_object(targets):
    targets.write("translations/targets/notes.txt", "not json")
    targets.write("translations/targets/upper.JSON", "not json")
    targets.write("translations/targets/.json", "not json")
    targets.write("translations/targets/other.json", {"target_contract": {"slicer_id": "Other"}})
    assert targets.call("metadata_target", "Solo") == ("ok", '{"application_version":"5","slicer_id":"Solo"}')
    for content, message in [
        ("{", BROKEN),
        ([], "packaged target must be a JSON object"),
        ({"contract": {}}, "[json.exception.out_of_range.403] key 'target_contract' not found"),
    ]:
        targets.write("translations/targets/zz.json", content)
        assert targets.run(("metadata_target", "Solo"), ("list_machines", "Acme", "1.0")) == [
            ("RuntimeError", message),
            ("ValueError", message),
        ]


def test_every_target_of_a_long_listing_is_found(tree):
    # Long names in many entries: the directory is listed in several reads.
    slicers = [f"S{k}" for k in range(120)]
    for slicer in slicers:
        tree.target(slicer, "1", name=f"{slicer}-{'long-name-' * 12}")
    tree.write("translations/targets/zz-broken.json", "{")
    assert tree.run(*[("metadata_target", slicer) for slicer in slicers[:2]]) == [("RuntimeError", BROKEN)] * 2
    tree.write("translations/targets/zz-broken.json", {"target_contract": {"slicer_id": "Other"}})
    assert tree.run(*[("metadata_target", slicer) for slicer in slicers]) == [
        ("ok", json.dumps({"application_version": "1", "slicer_id": slicer}, separators=(",", ":")))
        for slicer in slicers
    ]


def test_a_directory_named_like_a_target_file_fails_lookups(targets):
    targets.directory("translations/targets/dir.json")
    assert targets.call("metadata_target", "Solo") == (
        "RuntimeError",
        "native source profile is missing: translations/targets/dir.json",
    )


def test_the_requested_slicer_needs_a_version_only_when_one_is_asked_for(tree):
    tree.write("translations/targets/a.json", {"target_contract": {"slicer_id": "Acme"}})
    tree.write("native_project_sources/source-index.json", EMPTY_INDEX)
    assert tree.run(("metadata_target", "Acme"), ("list_machines", "Acme", "1.0"), ("list_machines", "Other", "1")) == [
        ("ok", '{"slicer_id":"Acme"}'),
        ("ValueError", "[json.exception.out_of_range.403] key 'application_version' not found"),
        ("ValueError", "unsupported metadata target version: Other 1"),
    ]


def test_a_missing_target_directory(tree):
    assert tree.call("metadata_target", "Acme") == (
        "RuntimeError",
        f"packaged target directory is missing: {tree.root}/translations/targets",
    )


@pytest.mark.parametrize(
    "content, outcome",
    [
        ({"targets": []}, ("ok", {"schema_version": 1, "targets": []})),
        (
            {"targets": [{"slicer_id": "B", "application_version": "2", "filename": "b.json", "x": 1},
                         {"slicer_id": "A", "application_version": "1"}]},
            ("ok", {"schema_version": 1, "targets": [{"application_version": "2", "slicer_id": "B"},
                                                      {"application_version": "1", "slicer_id": "A"}]}),
        ),
        (None, ("ValueError", "native source profile is missing: translations/supported-targets.json")),
        ("[]", ("ValueError", "supported targets must be a JSON object")),
        ("{,}", ("ValueError", "invalid supported targets JSON: [json.exception.parse_error.101] parse error at line 1, "
                               "column 2: syntax error while parsing object key - unexpected ','; expected string literal")),
        ({"targets": {}}, ("ValueError", "supported targets requires an array 'targets'")),
        ({"targets": [None]}, ("ValueError", "target requires non-empty 'slicer_id'")),
        ({"targets": [{"slicer_id": 5}]}, ("ValueError", "target requires non-empty 'slicer_id'")),
        ({"targets": [{"slicer_id": "A", "application_version": "1"}, {"slicer_id": "B", "application_version": ""}]},
         ("ValueError", "target requires non-empty 'application_version'")),
    ],
)
def test_list_targets(tree, content, outcome):
    if content is not None:
        tree.write("translations/supported-targets.json", content)
    assert tree.call("list_targets") == outcome


TEMPLATE_IMPORT_SLICERS = ["BambuStudio", "OrcaSlicer", "QIDIStudio", "ElegooSlicer", "AnycubicSlicerNext", "SnapmakerOrca"]


@pytest.mark.parametrize("missing, repeated, message", [
    (["OrcaSlicer"], [], "unsupported metadata target version: OrcaSlicer "),
    (["AnycubicSlicerNext", "QIDIStudio"], [], "unsupported metadata target version: QIDIStudio "),
    ([], ["SnapmakerOrca"], "packaged slicer/version selection is not unique"),
    # The six are looked up in their fixed order: the earlier slicer's fault is the one reported.
    (["ElegooSlicer"], ["SnapmakerOrca"], "unsupported metadata target version: ElegooSlicer "),
    (["SnapmakerOrca"], ["ElegooSlicer"], "packaged slicer/version selection is not unique"),
])
def test_the_template_import_targets_are_looked_up_in_their_order(tree, missing, repeated, message):
    for slicer in TEMPLATE_IMPORT_SLICERS:
        if slicer not in missing:
            tree.target(slicer, "1")
    for slicer in repeated:
        tree.target(slicer, "2")
    assert tree.call("detect_template_source", None, None) == ("ValueError", message)



def sibling(middle=b'"slicer_id":"Other","application_version":"1"', tail=b'"x":[1,2.5,"s"]'):
    """A target document of another slicer, its contract body and last member as raw bytes."""
    return b'{"target_contract":{' + middle + b"}," + tail + b"}"


def nested(levels):
    return b'"x":' + b"[" * levels + b"]" * levels


AT = "invalid packaged target JSON: [json.exception.parse_error.101] parse error at line 1, column "
VALUE = "syntax error while parsing value - "
SOLO = [("ok", '{"application_version":"5","slicer_id":"Solo"}'),
        ("ok", {"application_version": "5", "schema_version": 1, "slicer_id": "Solo", "sources": []})]
NOT_UNIQUE = "packaged slicer/version selection is not unique"


# A sibling that the JSON library refuses fails every lookup in the library's own words; what it
# accepts (a byte-order mark, a huge integer, 512 levels, repeated keys with the last kept) passes.
@pytest.mark.parametrize("content, outcome", [
    (sibling()[:30], AT + "31: syntax error while parsing object key - invalid string: missing closing quote; "
                          "last read: '\"slicer_id'; expected string literal"),
    (sibling()[:-1], AT + "83: syntax error while parsing object - unexpected end of input; expected '}'"),
    (sibling(tail=b'"x":"a\xc3(b"'), AT + "75: " + VALUE + "invalid string: ill-formed UTF-8 byte; last read: '\"a\ufffd('"),
    (sibling(tail=b'"x":"\xc0\xaf"'), AT + "73: " + VALUE + "invalid string: ill-formed UTF-8 byte; last read: '\"\ufffd'"),
    (sibling(tail=b'"x":"\xed\xa0\x80"'),
     AT + "74: " + VALUE + "invalid string: ill-formed UTF-8 byte; last read: '\"\ufffd\ufffd'"),
    (sibling(tail=b'"x":"\xf4\x90\x80\x80"'),
     AT + "74: " + VALUE + "invalid string: ill-formed UTF-8 byte; last read: '\"\ufffd\ufffd'"),
    (sibling(tail=b'"x":"a\x00"'), AT + "74: " + VALUE + "invalid string: control character U+0000 (NUL) must be "
                                    "escaped to \\u0000; last read: '\"a<U+0000>'"),
    (sibling() + b"\x00", AT + "84: " + VALUE + "invalid literal; last read: '<U+0000>'"),
    (sibling(tail=b'"x":"\x1f"'), AT + "73: " + VALUE + "invalid string: control character U+001F (US) must be "
                                   "escaped to \\u001F; last read: '\"<U+001F>'"),
    (sibling(tail=b'"x":"\\uDC00"'), AT + "78: " + VALUE + "invalid string: surrogate U+DC00..U+DFFF must follow "
                                      "U+D800..U+DBFF; last read: '\"\\uDC00'"),
    (sibling(tail=b'"x":"\\uD800\\u0041"'), AT + "84: " + VALUE + "invalid string: surrogate U+D800..U+DBFF must be "
                                             "followed by U+DC00..U+DFFF; last read: '\"\\uD800\\u0041'"),
    (sibling(tail=b'"x":"\\x"'), AT + "74: " + VALUE + "invalid string: forbidden character after backslash; "
                                  "last read: '\"\\x'"),
    (sibling(tail=nested(512)),
     "invalid packaged target JSON: [json.exception.parse_error.101] parse error: nesting exceeds 512 levels"),
    (sibling(tail=b'"x":01'), AT + "73: syntax error while parsing object - unexpected number literal; expected '}'"),
    (sibling(tail=b'"x":1.'), AT + "74: " + VALUE + "invalid number; expected digit after '.'; last read: '1.}'"),
    (sibling(tail=b'"x":-'), AT + "73: " + VALUE + "invalid number; expected digit after '-'; last read: '-}'"),
    (sibling(tail=b'"x":1e400'), "invalid packaged target JSON: [json.exception.out_of_range.406] number overflow "
                                 "parsing '1e400'"),
    (sibling(tail=b'"x":NaN'), AT + "72: " + VALUE + "invalid literal; last read: '\"x\":N'"),
    (sibling(tail=b'"x":[1,]'), AT + "75: " + VALUE + "unexpected ']'; expected '[', '{', or a literal"),
    (b"/**/" + sibling(), AT + "1: " + VALUE + "invalid literal; last read: '/'"),
    (b"\xef\xbb\xbf" + sibling(), SOLO),
    (sibling(tail=b'"x":18446744073709551616'), SOLO),
    (sibling(tail=nested(511)), SOLO),
    (sibling(middle=b'"slicer_id":"Solo","slicer_id":"Other","application_version":"5"'), SOLO),
    (sibling(middle=b'"slicer_id":"Other","slicer_id":"Solo","application_version":"5"'), NOT_UNIQUE),
    (sibling(tail=b'"target_contract":{"slicer_id":"Solo","application_version":"5"}'), NOT_UNIQUE),
    (sibling(middle=b'"slicer_id":"Solo","application_version":"5"', tail=b'"target_contract":7'),
     "[json.exception.type_error.304] cannot use at() with number"),
    (sibling(middle=b'"slicer_id":"Solo"'),
     [("RuntimeError", NOT_UNIQUE), ("ValueError", "[json.exception.out_of_range.403] key 'application_version' not found")]),
    (sibling(middle=b'"slicer_id":"Solo","application_version":5'), [("RuntimeError", NOT_UNIQUE), SOLO[1]]),
])
def test_a_mutated_sibling_document(targets, content, outcome):
    targets.write("translations/targets/zz.json", content)
    if isinstance(outcome, str):
        outcome = [("RuntimeError", outcome), ("ValueError", outcome)]
    assert targets.run(("metadata_target", "Solo"), ("list_machines", "Solo", "5")) == outcome


SOLO_TARGET = {"target_contract": {"slicer_id": "Solo", "application_version": "5"}}


# The documents are read as any data path is: links are followed only inside the data root, and
# a name holding a backslash is a path with two elements.
@pytest.mark.parametrize("files, links, outcome", [
    ({"translations/real/solo.json": SOLO_TARGET}, {"translations/targets": "real"}, SOLO),
    ({"solo.json": SOLO_TARGET}, {"translations/targets/solo.json": "../../solo.json"}, SOLO),
    ({"../solo.json": SOLO_TARGET}, {"translations/targets/solo.json": "../../../solo.json"},
     "native source path escapes its data root: translations/targets/solo.json"),
    ({"translations/targets/solo.json": SOLO_TARGET}, {"translations/targets/gone.json": "none.json"},
     "native source profile is missing: translations/targets/gone.json"),
    ({"translations/targets/solo.json": SOLO_TARGET, "translations/targets/a\\b.json": SOLO_TARGET},
     {}, "native source profile is missing: translations/targets/a\\b.json"),
])
def test_target_documents_reached_through_links(tree, files, links, outcome):
    for relative, content in files.items():
        tree.write(relative, content)
    for relative, target in links.items():
        tree.symlink(relative, target)
    tree.write("native_project_sources/source-index.json", EMPTY_INDEX)
    if isinstance(outcome, str):
        outcome = [("RuntimeError", outcome), ("ValueError", outcome)]
    assert tree.run(("metadata_target", "Solo"), ("list_machines", "Solo", "5")) == outcome
