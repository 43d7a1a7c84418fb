import json
import os
import subprocess
import sys

import pytest

TOP = "profiles/top.json"


def chain_error(message):
    return ("ValueError", message)


@pytest.mark.parametrize(
    "own, expected",
    [
        ({}, {"printer_model": {"from": "second include"}, "nozzle_diameter": ["0.4", "0.4"]}),
        (
            {"printer_model": "own", "nozzle_diameter": ["0.6"]},
            {"printer_model": "own", "nozzle_diameter": ["0.6"]},
        ),
    ],
)
def test_parent_then_includes_in_order_then_own_replace_whole_values(acme, own, expected):
    acme.machine_chain(
        {
            "top": {"inherits": "parent", "include": ["first", "second"], **own},
            "parent": {"printer_model": {"from": "parent", "kept": True}, "nozzle_diameter": ["0.4", "0.4"]},
            "first": {"printer_model": "first include"},
            "second": {"printer_model": {"from": "second include"}},
        }
    )
    assert acme.hardware() == expected


def test_include_overrides_the_parent_and_a_text_include_names_one_preset(acme):
    acme.machine_chain(
        {
            "top": {"inherits": "parent", "include": "extra"},
            "parent": {"printer_model": "parent", "nozzle_diameter": 0.4},
            "extra": {"inherits": "extra_base", "printer_model": "extra"},
            "extra_base": {"nozzle_diameter": 0.6},
        }
    )
    assert acme.hardware() == {"printer_model": "extra", "nozzle_diameter": 0.6}


@pytest.mark.parametrize(
    "steering", [{"inherits": None}, {"inherits": ""}, {"include": None}, {"include": []}]
)
def test_null_or_empty_steering_members_add_nothing(acme, steering):
    acme.machine_chain({"top": {"printer_model": "solo", **steering}})
    assert acme.hardware() == {"printer_model": "solo"}


@pytest.mark.parametrize(
    "steering, message",
    [
        ({"inherits": 5}, "native profile inherits field must be text: " + TOP),
        ({"inherits": ["parent"]}, "native profile inherits field must be text: " + TOP),
        ({"include": 5}, "native profile include must be text or an array: " + TOP),
        ({"include": {"name": "x"}}, "native profile include must be text or an array: " + TOP),
        ({"include": ["x", ""]}, "native profile include must contain preset names: " + TOP),
        ({"include": ["x", 3]}, "native profile include must contain preset names: " + TOP),
        ({"include": ""}, "native profile source has no exact recorded include edge for '' in " + TOP),
    ],
)
def test_steering_member_type_errors(acme, steering, message):
    acme.machine_chain({"top": steering, "x": {}})
    assert acme.hardware() == chain_error(message)


def straight_chain(length, kind):
    profiles = {f"c{i}": {kind: f"c{i + 1}"} for i in range(1, length)}
    profiles[f"c{length}"] = {"printer_model": "deepest"}
    return profiles


@pytest.mark.parametrize("kind", ["inherits", "include"])
def test_forty_eight_profiles_resolve_and_the_forty_ninth_fails(acme, kind):
    acme.machine_chain(straight_chain(48, kind), top="c1")
    assert acme.hardware() == {"printer_model": "deepest"}
    acme.machine_chain(straight_chain(49, kind), top="c1")
    assert acme.hardware() == chain_error("cyclic or excessively deep native profile chain at profiles/c49.json")


@pytest.mark.parametrize(
    "profiles, at",
    [
        ({"top": {"inherits": "top"}}, TOP),
        ({"top": {"include": ["a"]}, "a": {"inherits": "b"}, "b": {"include": "a"}}, "profiles/a.json"),
    ],
)
def test_cycles_are_refused(acme, profiles, at):
    acme.machine_chain(profiles)
    assert acme.hardware() == chain_error("cyclic or excessively deep native profile chain at " + at)


def test_a_preset_reached_through_two_branches_is_no_cycle(acme):
    acme.machine_chain(
        {
            "top": {"inherits": "left", "include": "right"},
            "left": {"include": "base", "nozzle_diameter": "left"},
            "right": {"inherits": "base", "printer_model": "right"},
            "base": {"printer_model": "base", "nozzle_diameter": "base"},
        }
    )
    assert acme.hardware() == {"printer_model": "right", "nozzle_diameter": "base"}


def test_a_later_include_reapplies_a_shared_base_over_an_earlier_include(acme):
    acme.machine_chain(
        {
            "top": {"inherits": "parent", "include": ["first", "second"]},
            "parent": {"printer_model": "parent", "nozzle_diameter": "parent"},
            "first": {"inherits": "base", "printer_model": "first", "nozzle_diameter": "first"},
            "second": {"inherits": "base"},
            "base": {"printer_model": "base"},
        }
    )
    assert acme.hardware() == {"printer_model": "base", "nozzle_diameter": "first"}


def test_repeated_diamonds_resolve_in_linear_time(acme):
    # Every level reaches the next one twice: walked afresh each time this is 2**47 resolutions,
    # which the harness's time limit cuts short.
    profiles = {f"l{i}": {"inherits": f"l{i + 1}", "include": f"l{i + 1}"} for i in range(47)}
    profiles["l47"] = {"printer_model": "bottom"}
    acme.machine_chain(profiles, top="l0")
    assert acme.hardware() == {"printer_model": "bottom"}


@pytest.mark.skipif(not sys.platform.startswith("linux"), reason="reads the peak memory from /proc")
def test_a_wide_diamond_holds_its_shared_settings_once(acme):
    # 1500 included presets all inherit one 2000-key base. Flat settings kept for every preset
    # would hold 3 million members (some 400 MB); the shared base is flattened once.
    base = {f"setting_{n:04d}": f"value {n}" for n in range(2000)}
    profiles = {"base": {**base, "nozzle_diameter": ["0.4"]}}
    profiles.update({f"part{n}": {"inherits": "base", "printer_model": f"part {n}"} for n in range(1500)})
    profiles["top"] = {"include": [f"part{n}" for n in range(1500)]}
    acme.machine_chain(profiles)
    assert acme.hardware() == {"printer_model": "part 1499", "nozzle_diameter": ["0.4"]}
    script = (
        "import sys; sys.path.insert(0, sys.argv[1]); import zorvik_metadata as zm; "
        "zm.list_machines('Acme', '1.0'); "
        "print(next(int(line.split()[1]) for line in open('/proc/self/status') if line.startswith('VmHWM:')))"
    )
    done = subprocess.run([sys.executable, "-I", "-c", script, str(acme.harness.directory)],
                          capture_output=True, text=True, check=True, timeout=120)
    # AddressSanitizer's shadow memory and quarantine add their own share under a sanitized run.
    limit = 300 if "libasan" in os.environ.get("LD_PRELOAD", "") else 150
    assert int(done.stdout) < limit * 1024


def test_a_chain_resolved_shallow_still_fails_when_reached_too_deep(acme):
    # d1..d10 resolve first directly below top; reached again below l1..l39 the 49th level is d9.
    profiles = {f"d{i}": {"inherits": f"d{i + 1}"} for i in range(1, 10)}
    profiles["d10"] = {"printer_model": "deep"}
    profiles.update({f"l{i}": {"inherits": f"l{i + 1}"} for i in range(1, 39)})
    profiles["l39"] = {"inherits": "d1"}
    profiles["top"] = {"include": ["d1", "l1"]}
    acme.machine_chain(profiles)
    assert acme.hardware() == chain_error("cyclic or excessively deep native profile chain at profiles/d9.json")


@pytest.mark.parametrize(
    "references, message",
    [
        ({}, "native profile source has no recorded inheritance/include map: " + TOP),
        ({TOP: ["inherits:parent"]}, "native profile source has no recorded inheritance/include map: " + TOP),
        ({TOP: {"include:parent": "profiles/parent.json"}},
         "native profile source has no exact recorded inherits edge for 'parent' in " + TOP),
        ({TOP: {"inherits:Parent": "profiles/parent.json"}},
         "native profile source has no exact recorded inherits edge for 'parent' in " + TOP),
        ({TOP: {"inherits:parent": 5}}, "native profile source has no exact recorded inherits edge for 'parent' in " + TOP),
        ({TOP: {"inherits:parent": "profiles/../profiles/parent.json"}},
         "native source path contains traversal: profiles/../profiles/parent.json"),
        ({TOP: {"inherits:parent": "profiles/absent.json"}}, "native source profile is missing: profiles/absent.json"),
    ],
)
def test_edges_must_be_recorded_exactly_and_obey_the_path_rules(acme, references, message):
    acme.machine_chain({"top": {"inherits": "parent"}, "parent": {}}, references=references)
    assert acme.hardware() == chain_error(message)


# The index's references are read in place, or by the JSON library where the index holds a number
# beyond 64 bits; either way a repeated key keeps its last value.
@pytest.mark.parametrize("wide", ["", ', "wide": 123456789012345678901234567890'])
@pytest.mark.parametrize("references, outcome", [
    ('"profiles/top.json": {"inherits:parent": "profiles/parent.json"}, "profiles/top.json": '
     '{"inherits:parent": "profiles/parent.json", "inherits:parent": "profiles/other.json"}', {"printer_model": "other"}),
    ('"profiles/top.json": {"inherits:parent": "profiles/parent.json"}, "profiles/top.json": []',
     chain_error("native profile source has no recorded inheritance/include map: " + TOP)),
    ('"profiles/top.json": {"inherits:parent": "profiles/parent.json", "inherits:parent": 5}',
     chain_error("native profile source has no exact recorded inherits edge for 'parent' in " + TOP)),
])
def test_repeated_reference_keys_keep_their_last_value(acme, wide, references, outcome):
    acme.machine_chain({"top": {"inherits": "parent"}, "parent": {"printer_model": "parent"},
                        "other": {"printer_model": "other"}})
    sources = json.dumps(acme.files["native_project_sources/source-index.json"]["sources"])
    acme.write("native_project_sources/source-index.json",
               '{"schema_version": 1, "sources": ' + sources + ', "references": {' + references + "}" + wide + "}")
    assert acme.hardware() == outcome


def nested(levels):
    """`levels` arrays, one inside the other."""
    return "[" * levels + "]" * levels


# What a profile holds comes out as the JSON library reads it: repeated keys keep their last value,
# a number beyond 64 bits is a float, and 512 levels are read while 513 are refused.
@pytest.mark.parametrize("text, outcome", [
    ('{"printer_model": "first", "printer_model": "last"}', {"printer_model": "last"}),
    ('{"inherits": "absent", "printer_model": "own", "inherits": null}', {"printer_model": "own"}),
    ('{"printer_model": {"a": 1, "a": 2}}', {"printer_model": {"a": 2}}),
    ('{"printer_model": "big", "nozzle_diameter": 123456789012345678901234567890}',
     {"printer_model": "big", "nozzle_diameter": 1.2345678901234568e29}),
    ('{"printer_model": ' + nested(511) + "}", {"printer_model": json.loads(nested(511))}),
    ('{"printer_model": ' + nested(512) + "}", chain_error(
        "invalid native profile JSON: [json.exception.parse_error.101] parse error: nesting exceeds 512 levels")),
])
def test_profile_members_read_as_the_json_library_reads_them(acme, text, outcome):
    acme.machine_chain({"top": {"inherits": "parent"}, "parent": {}})
    acme.write("native_project_sources/profiles/parent.json", text)
    assert acme.hardware() == outcome


def test_recorded_edges_may_point_anywhere_below_the_root(acme):
    acme.write("native_project_sources/vendor/any name.json", {"printer_model": "elsewhere"})
    acme.machine_chain({"top": {"inherits": "parent"}}, references={TOP: {"inherits:parent": "vendor\\any name.json"}})
    assert acme.hardware() == {"printer_model": "elsewhere"}


def wide_base(branches, repeats):
    """A 65535-member base below `branches` profiles that inherit it, each included `repeats` times by top."""
    profiles = {"base": {"printer_model": "wide", **{f"k{i}": "" for i in range(65534)}}}
    profiles.update({f"b{i}": {"inherits": "base"} for i in range(branches)})
    profiles["top"] = {"include": [f"b{i}" for i in range(branches)] * repeats if branches else ["base"] * repeats}
    return profiles


LIMIT = chain_error("native profile chains resolve more than 1048576 settings")


# Flattened profiles held: the base (65535 members, reached by every branch), each branch that
# top includes twice (65536 with its own member) and top itself (65536).
@pytest.mark.parametrize("branches, repeats, outcome", [
    (14, 2, {"printer_model": "wide"}),
    (15, 2, LIMIT),
    (0, 10000, {"printer_model": "wide"}),
])
def test_resolving_copies_at_most_a_million_settings_per_listing(acme, branches, repeats, outcome):
    acme.machine_chain(wide_base(branches, repeats))
    assert acme.hardware() == outcome
