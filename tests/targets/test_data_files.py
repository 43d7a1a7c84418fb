import os

import pytest

from data_harness import CraftedData
from target_data import DataTree, acme_source

RELATIVE = "native source path must be relative: "
TRAVERSAL = "native source path contains traversal: "
ESCAPES = "native source path escapes its data root: "
MISSING = "native source profile is missing: "


@pytest.fixture
def edge_to(acme):
    """Resolves the machine profile's parent through a recorded edge holding the given path text."""
    acme.write("native_project_sources/profiles/p.json", {"printer_model": "p"})
    acme.write("native_project_sources/profiles/.hidden.json", {"printer_model": "hidden"})
    acme.write("../outside/x.json", {"printer_model": "outside"})
    acme.symlink("native_project_sources/escape.json", "../../outside/x.json")
    acme.symlink("native_project_sources/outside_dir", "../../outside")
    acme.symlink("native_project_sources/profiles/link.json", "p.json")
    acme.symlink("native_project_sources/alias", "profiles")

    def resolve(relative):
        acme.machine_chain({"top": {"inherits": "parent"}}, references={"profiles/top.json": {"inherits:parent": relative}})
        return acme.hardware()

    return resolve


@pytest.mark.parametrize(
    "relative, outcome",
    [
        ("", RELATIVE),
        ("/etc/hosts", RELATIVE),
        ("C:x.json", RELATIVE),
        ("c:/x.json", RELATIVE),
        ("C:\\x.json", RELATIVE),
        ("\\\\server\\share\\x.json", RELATIVE),
        ("//server/share/x.json", RELATIVE),
        ("\\profiles\\p.json", RELATIVE),
        ("./profiles/p.json", TRAVERSAL),
        ("profiles/./p.json", TRAVERSAL),
        ("profiles/../profiles/p.json", TRAVERSAL),
        ("profiles\\..\\profiles\\p.json", TRAVERSAL),
        ("..", TRAVERSAL),
        ("escape.json", ESCAPES),
        ("outside_dir/x.json", ESCAPES),
        ("profiles", MISSING),
        ("profiles/", MISSING),
        ("profiles/absent.json", MISSING),
        ("profiles/.../p.json", MISSING),
        ("profiles/p.json\x00.txt", MISSING),
        ("profiles\\p.json", "p"),
        ("profiles/link.json", "p"),
        ("alias/p.json", "p"),
        ("alias\\link.json", "p"),
        ("profiles/.hidden.json", "hidden"),
    ],
)
def test_path_rules(edge_to, relative, outcome):
    if outcome in (RELATIVE, TRAVERSAL, ESCAPES, MISSING):
        # Messages are C strings: one quoting a NUL byte ends there.
        assert edge_to(relative) == ("ValueError", outcome + relative.split("\x00")[0])
    else:
        assert edge_to(relative) == {"printer_model": outcome}


@pytest.mark.parametrize(
    "content, message",
    [
        (b"", "invalid native profile JSON: [json.exception.parse_error.101] parse error at line 1, column 1: "
              "attempting to parse an empty input; check that your input string or stream contains the expected JSON"),
        (b'{"a": 1} // note', "invalid native profile JSON: [json.exception.parse_error.101] parse error at line 1, "
                              "column 10: syntax error while parsing value - invalid literal; last read: '1} /'; expected end of input"),
        (b"[]", "native profile must be a JSON object"),
        (b"null", "native profile must be a JSON object"),
        (b'\xef\xbb\xbf{"printer_model": "bom"}', None),
    ],
)
def test_profile_files_are_one_strict_json_object(acme, content, message):
    acme.write("native_project_sources/profiles/top.json", content)
    acme.index([acme_source("profiles/top.json")])
    expected = {"printer_model": "bom"} if message is None else ("ValueError", message)
    assert acme.hardware() == expected


def test_the_index_is_joined_to_the_native_root_without_the_path_rules(acme):
    acme.write("../index.json", {"schema_version": 1, "sources": [], "references": {}})
    acme.symlink("native_project_sources/source-index.json", "../../index.json")
    assert acme.call("list_machines", "Acme", "1.0")[1]["sources"] == []


@pytest.mark.parametrize("kind", ["directory", "pipe"])
def test_only_a_regular_file_is_read_where_a_data_file_is_joined_directly(acme, crafted_data, kind):
    index = acme.native_root / "source-index.json"
    crafted_data.lay_out(acme.files)
    index.parent.mkdir(parents=True, exist_ok=True)
    if kind == "directory":
        index.mkdir()
    else:
        os.mkfifo(index)  # opening it for reading would wait for a writer
    assert crafted_data.run([("list_machines", "Acme", "1.0")]) == [
        {"error": "ValueError", "message": f"native project source file is missing: {index}"}
    ]


def test_a_data_root_reached_through_a_link_keeps_the_path_rules(tmp_path):
    (tmp_path / "real").mkdir()
    (tmp_path / "alias").symlink_to("real")
    linked = DataTree(CraftedData(tmp_path / "alias"))
    linked.target("Acme", "1.0")
    linked.write("native_project_sources/profiles/p.json", {"printer_model": "p"})
    linked.write("../outside/x.json", {"printer_model": "outside"})
    linked.symlink("native_project_sources/escape.json", "../../outside/x.json")
    rows = [("profiles/p.json", {"printer_model": "p"}), ("escape.json", ("ValueError", ESCAPES + "escape.json"))]
    for relative, outcome in rows:
        linked.machine_chain({"top": {"inherits": "parent"}}, references={"profiles/top.json": {"inherits:parent": relative}})
        assert linked.hardware() == outcome
