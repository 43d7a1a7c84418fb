import json

import pytest

import zorvik_metadata as zm


def merged_version(current, source, kind="printer", slicer=""):
    base = {} if current is None else {"version": current}
    options = {"source_version": source, "project_template_kind": kind, "slicer_id": slicer}
    result = json.loads(zm.assemble_project_template(json.dumps(base), "{}", json.dumps(options)))
    return result.get("version")


@pytest.mark.parametrize("current, source, written", [
    ("02.08.02.61", "2.8.2.61", True),
    ("1.9", "1.10", True),
    ("1.10", "1.9", False),
    ("1.2.1", "1.2", False),
    ("1.2", "1.2.1", True),
    ("1.2", "1.2", True),
    ("1.0", "1.00.0", True),
    ("0.0.1", "000.0.1", True),
    (None, "1.0", True),
    ("3.0.0-alpha12", "0.1", True),
    ("", "0.1", True),
    (1.9, "1.10", True),
    ("2", "1.9", False),
    ("99999999999999999999999999.1", "100000000000000000000000000.0", True),
    ("100000000000000000000000000.0", "99999999999999999999999999.1", False),
    ("18446744073709551617", "18446744073709551616", False),
    ("1.0", "3.0.0-alpha12", False),
    ("1.0", "1..2", False),
    ("1.0", ".1", False),
    ("1.0", "1.", False),
    ("1.0", " 1.2", False),
    ("1.0", "1.2 ", False),
    ("1.0", "+2", False),
    ("1.0", "２", False),
])
def test_printer_merge_writes_the_version_only_when_not_older(current, source, written):
    assert merged_version(current, source) == (source if written else current)


@pytest.mark.parametrize("source, expected", [("0.1", "0.1"), ("junk", "junk"), (1.5, "1.5"), ("", "9.9"), (None, "9.9")])
def test_compatibility_merge_writes_any_given_version(source, expected):
    assert merged_version("9.9", source, kind="compatibility") == expected


def test_flash_studio_never_touches_the_version():
    assert merged_version("1.0", "2.0", slicer="FlashStudio") == "1.0"
    assert merged_version(None, "2.0", kind="compatibility", slicer="FlashStudio") is None
