"""The packaged native presets against the vendors' conventions and the facts of their own presets."""
import json
import re
from pathlib import Path

import pytest

from .vendor_facts import (
    BBL_TEMPLATE_KEYS, CHAINS, FILAMENT_FACT_KEYS, FILAMENT_FACTS, MACHINE_FACT_KEYS, MACHINE_FACTS,
    PROCESS_FACT_KEYS, PROCESS_FACTS, VENDOR_CONVENTIONS,
)

SOURCES = Path(__file__).resolve().parents[2] / "zorvik_metadata_data" / "native_project_sources"


def load(path):
    return json.loads((SOURCES / path).read_text(encoding="utf-8"))


INDEX = load("source-index.json")
REFERENCES = INDEX["references"]
SELECTIONS = [pytest.param(s, id=f"{s['slicer_id']}:{s['source_machine_profile_name']}") for s in INDEX["sources"]]


def resolve(path):
    profile = load(path)
    out = resolve(REFERENCES[path]["inherits:" + profile["inherits"]]) if profile.get("inherits") else {}
    for name in profile.get("include", []):
        out.update(resolve(REFERENCES[path]["include:" + name]))
    out.update(profile)
    return out


def ancestors(path):
    """The names a preset inherits, nearest first."""
    names = []
    profile = load(path)
    while profile.get("inherits"):
        names.append(profile["inherits"])
        path = REFERENCES[path]["inherits:" + profile["inherits"]]
        profile = load(path)
    return names


def first(value):
    return value[0] if isinstance(value, list) else value


def option_path(options, name):
    return next(o["path"] for o in options if o["name"] == name)


def test_every_packaged_machine_has_its_facts_and_chains():
    selections = {(s["slicer_id"], s["source_machine_profile_name"]) for s in INDEX["sources"]}
    assert selections == set(CHAINS) == set(MACHINE_FACTS)


@pytest.mark.parametrize("source", SELECTIONS)
def test_chains_are_the_vendors(source):
    machine_chain, process, process_chain, filament, filament_chain = CHAINS[
        (source["slicer_id"], source["source_machine_profile_name"])]
    assert ancestors(source["machine_profile_path"]) == machine_chain
    assert (source["default_print_profile_name"], source["default_filament_profile_names"]) == (process, [filament])
    assert ancestors(option_path(source["print_profile_options"], process)) == process_chain
    assert ancestors(option_path(source["filament_profile_options"], filament)) == filament_chain


@pytest.mark.parametrize("source", SELECTIONS)
def test_names_and_ids_follow_the_vendor(source):
    conventions = VENDOR_CONVENTIONS[source["slicer_id"]]
    for option in (o for o in source["print_profile_options"] if "path" in o):
        assert re.match(conventions["process"], option["name"]), option["name"]
    for option in (o for o in source["filament_profile_options"] if "path" in o):
        assert re.match(conventions["filament"], option["name"]), option["name"]
        for name in ancestors(option["path"]):
            assert name.startswith("fdm_filament_") or re.match(conventions["base"], name), name
        assert re.match(conventions["filament_id"], first(resolve(option["path"])["filament_id"])), option["name"]


@pytest.mark.parametrize("source", SELECTIONS)
def test_machine_facts(source):
    machine = resolve(source["machine_profile_path"])
    facts = MACHINE_FACTS[(source["slicer_id"], source["source_machine_profile_name"])]
    for key, fact in zip(MACHINE_FACT_KEYS, facts):
        if fact is None:
            continue
        value = machine[key]
        if key == "nozzle_diameter":
            assert len(value) == fact and set(value) == {source["nozzle_uid"].removeprefix("nozzle:")[:-2]}
        else:
            assert (value if key == "printable_area" else first(value)) == fact, key
    # Per-extruder values come once per extruder of the machine.
    for key in ("retraction_length", "retract_length_toolchange", "max_layer_height"):
        assert len(machine[key]) == len(machine["nozzle_diameter"]), key


@pytest.mark.parametrize("source", SELECTIONS)
def test_filament_facts(source):
    for option in (o for o in source["filament_profile_options"] if "path" in o):
        profile = resolve(option["path"])
        facts = FILAMENT_FACTS[(source["slicer_id"], option["name"])]
        for key, fact in zip(FILAMENT_FACT_KEYS, facts):
            if fact is not None:
                assert first(profile[key]) == fact, (option["name"], key)


@pytest.mark.parametrize("source", SELECTIONS)
def test_process_facts(source):
    assert (source["slicer_id"], source["default_print_profile_name"]) in PROCESS_FACTS
    for option in (o for o in source["print_profile_options"] if "path" in o):
        facts = PROCESS_FACTS.get((source["slicer_id"], option["name"]))
        if facts:
            profile = resolve(option["path"])
            assert tuple(first(profile[key]) for key in PROCESS_FACT_KEYS) == facts, option["name"]


def test_bambu_studio_includes_templates_as_the_vendor():
    for source in (s for s in INDEX["sources"] if s["slicer_id"] == "BambuStudio"):
        machine = load(source["machine_profile_path"])
        keys = ["machine_start_gcode"] if machine["inherits"].startswith("Bambu Lab") else BBL_TEMPLATE_KEYS
        assert machine["include"] == [f"{machine['name']} template {key}" for key in keys]
        for name, key in zip(machine["include"], keys):
            template = load(REFERENCES[source["machine_profile_path"]]["include:" + name])
            assert set(template) == {"name", "from", "instantiation", key}
    for source in (s for s in INDEX["sources"] if s["slicer_id"] != "BambuStudio"):
        assert "include" not in resolve(source["machine_profile_path"])
