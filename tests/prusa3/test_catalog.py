"""The PrusaSlicer 3 configuration catalog: machine listings and project options."""
import json
import os

import pytest

import zorvik_metadata as zm
from data_harness import call

from .native_projects import mk4s_container

VERSION = "3.0.0-alpha12"
PACKAGED_TARGET = os.path.join(os.path.dirname(zm.__file__), "zorvik_metadata_data", "translations", "targets",
                               "prusa-slicer-3.0.0-alpha12.json")


def options_request(machine_uid="prusa:mk4s", nozzle_uid="nozzle:0.4mm", **members):
    return {"slicer_id": "PrusaSlicer", "application_version": VERSION, "machine_uid": machine_uid,
            "nozzle_uid": nozzle_uid, **members}


def packaged_contracts():
    with open(PACKAGED_TARGET, encoding="utf-8") as file:
        target = json.load(file)
    return {key: target[key] for key in ("process_settings_contract", "material_settings_contract")}


MK4S = {"default_print_profile_name": "0.20mm SPEED @MK4S 0.4", "display_name": "Original Prusa MK4S 0.4 nozzle",
        "machine_uid": "prusa:mk4s", "nozzle_uid": "nozzle:0.4mm"}
CORE_ONE = {"default_print_profile_name": "0.20mm SPEED @COREONE 0.4", "display_name": "Prusa CORE One 0.4 nozzle",
            "machine_uid": "prusa:coreone", "nozzle_uid": "nozzle:0.4mm"}
MMU3 = {"default_print_profile_name": "0.20mm SPEED @MK4S 0.4", "display_name": "Original Prusa MK4S MMU3 0.4 nozzle",
        "machine_uid": "prusa:mk4s-mmu3", "nozzle_uid": "nozzle:0.4mm"}
# Prusa's presets each single-tool printer loads, with their native types; the MMU3 loads the first four.
PRESETS = [("Prusament PLA", "PLA"), ("Prusament PETG", "PETG"), ("Prusament ASA", "ASA"), ("Prusa ABS", "ABS"),
           ("Generic ABS", "ABS"), ("Prusament TPU 95A", "FLEX"), ("Generic FLEX", "FLEX"),
           ("Prusament PETG Carbon Fiber", "PETG")]
MMU3_SLOTS = ["Prusament PLA", "Prusament PETG", "Prusament ASA", "Prusa ABS", "Prusament PLA"]
PACKAGED_SOURCES = [
    {**MK4S, "default_filament_profile_names": ["Prusament PLA"]},
    {**CORE_ONE, "default_filament_profile_names": ["Prusament PLA"]},
    {**MMU3, "default_filament_profile_names": MMU3_SLOTS},
    {**MMU3, "default_filament_profile_names": ["Prusament PLA"] * 5},
    *[{**machine, "default_filament_profile_names": [name]} for machine in (MK4S, CORE_ONE) for name, _ in PRESETS[1:]],
]


def test_packaged_catalog_lists_every_machine_without_its_patches():
    listing = {"application_version": VERSION, "filament_slot_policy": "preserve_native_capacity",
               "schema_version": 1, "slicer_id": "PrusaSlicer",
               "source": {"application_version": VERSION, "kind": "native_configurations", "slicer_id": "PrusaSlicer"},
               "sources": PACKAGED_SOURCES}
    assert zm.list_machines("PrusaSlicer", VERSION) == listing
    assert json.loads(zm.native_project_source_catalog("PrusaSlicer")) == listing


@pytest.mark.parametrize("source, sheet, presets", [
    (PACKAGED_SOURCES[0], {"build_plate_uid": "prusa-sheet:satin", "display_name": "Satin",
                           "project_value": "satin"}, PRESETS),
    (PACKAGED_SOURCES[1], {"build_plate_uid": "prusa-sheet:pei_smooth", "display_name": "PEI Smooth",
                           "project_value": "pei_smooth"}, PRESETS),
    # Two slots of one preset offer that preset once.
    (PACKAGED_SOURCES[2], {"build_plate_uid": "prusa-sheet:satin", "display_name": "Satin",
                           "project_value": "satin"}, PRESETS[:4]),
])
def test_packaged_options_of_each_machine(source, sheet, presets):
    options = zm.list_project_options(options_request(source["machine_uid"], source["nozzle_uid"]))
    assert options == {
        **source, **packaged_contracts(), "application_version": VERSION, "slicer_id": "PrusaSlicer",
        "build_plates": [sheet],
        "print_profiles": [{"available": True, "name": source["default_print_profile_name"]}],
        "filament_profiles": [{"available": True, "material_type": kind, "name": name} for name, kind in presets],
    }


@pytest.mark.parametrize("request_", [
    options_request(nozzle_uid="nozzle:0.6mm"),
    options_request(machine_uid="prusa:xl"),
    options_request(machine_uid="prusa:coreone", nozzle_uid="nozzle:0.6mm"),
])
def test_packaged_options_refuse_machines_without_a_configuration(request_):
    with pytest.raises(ValueError, match=r"^PrusaSlicer 3: no native configuration for selected machine/nozzle$"):
        zm.list_project_options(request_)


# Crafted catalogs below the harness's data directory.

TARGET = {"target_contract": {"slicer_id": "PrusaSlicer", "application_version": VERSION},
          "project_format": "prusa3", "process_settings_contract": {"fields": {}, "aliases": {}},
          "material_settings_contract": {"fields": {}, "type_aliases": {}}}
CATALOG_PATH = "native_project_sources/prusa-3/catalog.json"


def source(machine_uid="prusa:mk4s", nozzle_uid="nozzle:0.4mm", **members):
    return {"machine_uid": machine_uid, "nozzle_uid": nozzle_uid, "config_patch": [],
            "default_print_profile_name": "print", "default_filament_profile_names": ["PLA"], **members}


def catalog(*sources, **members):
    return {"application_version": VERSION, "source": {"kind": "crafted"}, "base": mk4s_container(),
            "sources": list(sources), **members}


def run(crafted_data, catalog_file, calls, symlinks=None):
    files = {"translations/targets/prusa.json": TARGET}
    if catalog_file is not None:
        files[CATALOG_PATH] = catalog_file
    records = crafted_data(files, calls, symlinks)
    return [record.get("result", record.get("message")) for record in records]


def listing(crafted_data, catalog_file, symlinks=None):
    return run(crafted_data, catalog_file, [("native_project_source_catalog", "PrusaSlicer")], symlinks)[0]


def options(crafted_data, catalog_file, **request):
    return run(crafted_data, catalog_file, [call("list_project_options", options_request(**request))])[0]


def sheet_of(options_result):
    return options_result["build_plates"][0]["display_name"]


def rename_sheet(name):
    return [{"op": "replace", "path": "/preset/hw_config/sheet/name", "value": name}]


@pytest.mark.parametrize("canonical, answer", [
    # The road reads no canonical data, yet a broken text fails it as it fails every built-in road.
    ("[]", "satin"),
    ("[1,", "invalid built-in project source JSON: [json.exception.parse_error.101] parse error at line 1, "
            "column 4: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal"),
])
def test_builtin_road_checks_the_canonical_data(crafted_data, canonical, answer):
    packaged = os.path.join(os.path.dirname(zm.__file__), "zorvik_metadata_data", "native_project_sources",
                            "prusa-3", "catalog.json")
    with open(PACKAGED_TARGET, encoding="utf-8") as target, open(packaged, encoding="utf-8") as catalog_file:
        files = {"translations/targets/prusa.json": target.read(), CATALOG_PATH: catalog_file.read(),
                 "translations/canonical.json": canonical}
    request = {**options_request(), "project_source": "zorvik_native"}
    record = crafted_data(files, [call("compose_project_settings", request)])[0]
    composed = record.get("result")
    assert (composed["effective_settings"]["curr_bed_type"] if composed else record["message"]) == answer


def test_crafted_listing_keeps_other_members_and_drops_patches(crafted_data):
    crafted = catalog(source(config_parent=None, display_name="MK4S", availability={"x": 1}),
                      source("prusa:coreone", config_parent=0, config_patch=rename_sheet("S")),
                      {"machine_uid": 5, "config_patch": "not read"})
    assert json.loads(listing(crafted_data, crafted)) == {
        "application_version": VERSION, "filament_slot_policy": "preserve_native_capacity", "schema_version": 1,
        "slicer_id": "PrusaSlicer", "source": {"kind": "crafted"},
        "sources": [
            {"availability": {"x": 1}, "default_filament_profile_names": ["PLA"], "default_print_profile_name": "print",
             "display_name": "MK4S", "machine_uid": "prusa:mk4s", "nozzle_uid": "nozzle:0.4mm"},
            {"default_filament_profile_names": ["PLA"], "default_print_profile_name": "print",
             "machine_uid": "prusa:coreone", "nozzle_uid": "nozzle:0.4mm"},
            {"machine_uid": 5},
        ],
    }


MISSING = "PrusaSlicer 3: bundled native configuration catalog is missing"
VERSION_DIFFERS = "PrusaSlicer 3: catalog version differs from target"

CATALOG_FAILURES = [
    ("no catalog", None, MISSING),
    ("other version", catalog(application_version="3.0.0-alpha11"), VERSION_DIFFERS),
    ("numeric version", catalog(application_version=3), VERSION_DIFFERS),
    ("no version", {"source": {}, "sources": []},
     "invalid native source catalog JSON: [json.exception.out_of_range.403] key 'application_version' not found"),
    ("broken text", '{"application_version": ',
     "invalid native source catalog JSON: [json.exception.parse_error.101] parse error at "
     "line 1, column 25: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal"),
    ("array", [], "invalid native source catalog JSON: [json.exception.type_error.304] cannot use at() with array"),
    ("no source", {"application_version": VERSION, "sources": []},
     "invalid native source catalog JSON: [json.exception.out_of_range.403] key 'source' not found"),
    ("source not an object", catalog(source(), 5),
     "invalid native source catalog JSON: [json.exception.type_error.307] cannot use erase() with number"),
]


@pytest.mark.parametrize("catalog_file, message", [case[1:] for case in CATALOG_FAILURES],
                         ids=[case[0] for case in CATALOG_FAILURES])
def test_catalog_failures(crafted_data, catalog_file, message):
    assert listing(crafted_data, catalog_file) == message


def test_catalog_file_is_read_where_it_lies(crafted_data, tmp_path):
    outside = tmp_path / "outside.json"
    outside.write_text(json.dumps(catalog(source(display_name="linked"))), encoding="utf-8")
    assert json.loads(listing(crafted_data, None, {CATALOG_PATH: outside}))["sources"][0]["display_name"] == "linked"
    # A directory opens but cannot be read: it is as missing as an absent file.
    assert listing(crafted_data, None, {CATALOG_PATH: "."}) == MISSING
    assert run(crafted_data, "{}", [("list_machines", "PrusaSlicer", VERSION),
                                    call("list_project_options", options_request())]) == [
        "invalid native source catalog JSON: [json.exception.out_of_range.403] key 'application_version' not found",
        "invalid native options JSON: [json.exception.out_of_range.403] key 'application_version' not found",
    ]
    assert options(crafted_data, None) == MISSING


def load_petg(name="Prusament PETG"):
    return [{"op": "replace", "path": "/preset/materials/0/name", "value": name},
            {"op": "replace", "path": "/configuration/filament_settings/filament_type/0", "value": "PETG"}]


def test_options_of_a_crafted_source(crafted_data):
    # Sources of one machine and nozzle are that hardware with other presets loaded: the options offer
    # every preset they load, once, typed as the slot that loads it ("" when none does).
    crafted = catalog(source(nozzle_uid="nozzle:0.6mm", default_filament_profile_names=["Other"]),
                      source(display_name="first",
                             default_filament_profile_names=["Prusament PLA", "B", "Prusament PLA"],
                             default_print_profile_name=["any", "value"], build_plates="replaced"),
                      source(display_name="second", config_patch=load_petg(),
                             default_filament_profile_names=["Prusament PETG", "B"]))
    assert options(crafted_data, crafted) == {
        "process_settings_contract": TARGET["process_settings_contract"],
        "material_settings_contract": TARGET["material_settings_contract"],
        "application_version": VERSION, "slicer_id": "PrusaSlicer",
        "machine_uid": "prusa:mk4s", "nozzle_uid": "nozzle:0.4mm", "display_name": "first",
        "default_filament_profile_names": ["Prusament PLA", "B", "Prusament PLA"],
        "default_print_profile_name": ["any", "value"],
        "build_plates": [{"build_plate_uid": "prusa-sheet:satin", "display_name": "Satin Sheet",
                          "project_value": "satin"}],
        "print_profiles": [{"available": True, "name": ["any", "value"]}],
        "filament_profiles": [{"available": True, "material_type": "PLA", "name": "Prusament PLA"},
                              {"available": True, "material_type": "", "name": "B"},
                              {"available": True, "material_type": "PETG", "name": "Prusament PETG"}],
    }


@pytest.mark.parametrize("members, selected", [
    ({"source_materials": [{"material_type": "PETG"}]}, "second"),
    ({"source_materials": [{"material_type": "PETG"}], "native_filament_profile_names": ["Prusament PETG"]}, "second"),
    ({"native_filament_profile_names": ["Prusament PETG"]}, "second"),
    # A type behind an alias, a slot read through the slot map, and a palette slot without a type.
    ({"source_materials": [{"material_type": "PET"}]}, "second"),
    ({"source_materials": [{"name": "any"}, {"material_type": "PETG"}], "filament_source_slots": [None, 0]}, "second"),
    ({"source_materials": [{"material_type": "PLA"}]}, "first"),
    # What no source holds keeps the first source, whose checks then word the refusal.
    ({"source_materials": [{"material_type": "ABS"}]}, "first"),
    ({"source_materials": [{"material_type": "PETG"}], "native_filament_profile_names": ["Prusament PLA"]}, "first"),
    ({"source_materials": [{"material_type": "PETG"}], "filament_source_slots": [1]}, "first"),
    ({"source_materials": [{"material_type": "PETG"}], "filament_source_slots": [-1]}, "first"),
    ({"source_materials": "PETG"}, "first"),
])
def test_a_palette_selects_the_source_that_loads_it(crafted_data, members, selected):
    target = {**TARGET, "material_settings_contract": {"fields": {}, "type_aliases": {"PET": "PETG"}}}
    crafted = catalog(source(display_name="first", default_filament_profile_names=["Prusament PLA"]),
                      source(display_name="second", config_patch=load_petg(),
                             default_filament_profile_names=["Prusament PETG"]))
    files = {"translations/targets/prusa.json": target, CATALOG_PATH: crafted}
    records = crafted_data(files, [call("list_project_options", options_request(**members))])
    assert records[0]["result"]["display_name"] == selected


def with_source_text(crafted, text):
    # The catalog's text with one more source, written as it is given.
    return json.dumps(crafted)[:-2] + ", " + text + "]}"


OTHER = "invalid native options JSON: "
OTHER_HARDWARE = [
    # A source of other hardware is told apart by its machine and nozzle; nothing else of it is read.
    ('{"machine_uid": "prusa:xl", "nozzle_uid": "nozzle:0.4mm", "config_parent": "x", "config_patch": 1}', ["A"]),
    ('{"machine_uid": "prusa:mk4s", "nozzle_uid": "nozzle:0.6mm"}', ["A"]),
    ('{"machine_uid": "prusa:xl"}', ["A"]),
    ('{"machine_uid": 5, "nozzle_uid": "nozzle:0.4mm"}', ["A"]),
    ('{"machine_uid": "prusa:mk4s", "nozzle_uid": ["nozzle:0.4mm"]}', ["A"]),
    # The last of repeated members counts.
    ('{"machine_uid": "prusa:mk4s", "machine_uid": "prusa:xl", "nozzle_uid": "nozzle:0.4mm"}', ["A"]),
    ('{"machine_uid": "prusa:xl", "machine_uid": "prusa:mk4s", "nozzle_uid": "nozzle:0.4mm", "config_patch": [],'
     ' "default_filament_profile_names": ["B"]}', ["A", "B"]),
    # A source of the same hardware is read whole, and one that cannot be matched fails the lookup.
    ('{"machine_uid": "prusa:mk4s", "nozzle_uid": "nozzle:0.4mm", "config_patch": [],'
     ' "default_filament_profile_names": ["B"]}', ["A", "B"]),
    ('{"machine_uid": "prusa:mk4s"}', OTHER + "[json.exception.out_of_range.403] key 'nozzle_uid' not found"),
    ('{"nozzle_uid": "nozzle:0.4mm"}', OTHER + "[json.exception.out_of_range.403] key 'machine_uid' not found"),
    ("5", OTHER + "[json.exception.type_error.304] cannot use at() with number"),
    ('["prusa:mk4s"]', OTHER + "[json.exception.type_error.304] cannot use at() with array"),
]


@pytest.mark.parametrize("text, answer", OTHER_HARDWARE)
def test_sources_of_other_hardware_are_passed_by(crafted_data, text, answer):
    crafted = catalog(source(default_filament_profile_names=["A"]))
    result = options(crafted_data, with_source_text(crafted, text))
    assert ([profile["name"] for profile in result["filament_profiles"]] if isinstance(result, dict) else result) == answer


@pytest.mark.parametrize("sources, sheet", [
    ([source("a", config_patch=rename_sheet("A")), source("b"),
      source(config_parent=0, config_patch=[{"op": "test", "path": "/preset/hw_config/sheet/name", "value": "A"}])],
     "A"),
    ([source(config_parent=None)], "Satin Sheet"),
    ([source("a", config_patch=rename_sheet("A")), source("b", config_parent=0, config_patch=rename_sheet("B")),
      source(config_parent=1, config_patch=[{"op": "copy", "from": "/preset/hw_config/sheet/name",
                                             "path": "/preset/hw_config/sheet/type"}])],
     "B"),
])
def test_sources_resolve_from_their_parents(crafted_data, sources, sheet):
    result = options(crafted_data, catalog(*sources))
    assert sheet_of(result) == sheet


SHEET_NAME = "/preset/hw_config/sheet/name"


@pytest.mark.parametrize("patch, answer", [
    ([{"op": "add", "path": SHEET_NAME, "value": "Added"}], "Added"),
    ([{"op": "add", "path": "/kept", "value": "Top"}, {"op": "copy", "from": "/kept", "path": SHEET_NAME}], "Top"),
    ([{"op": "add", "path": "/preset/hw_config/sheet/more/name", "value": 1}],
     "invalid native options JSON: [json.exception.out_of_range.403] key 'more' not found"),
])
def test_patches_add_members_to_objects(crafted_data, patch, answer):
    result = options(crafted_data, catalog(source(config_patch=patch)))
    assert (sheet_of(result) if isinstance(result, dict) else result) == answer


def nested_arrays(levels):
    value = []
    for _ in range(levels - 1):
        value = [value]
    return value


DOUBLING = [{"op": "copy", "from": "/list", "path": "/list/-"}] * 11
RESOLUTION_FAILURES = [
    ("parent at its own position", [source("a"), source("b"), source(config_parent=2)],
     "PrusaSlicer 3: native configuration parent must precede its child"),
    ("parent after it", [source("a"), source("b"), source(config_parent=5)],
     "PrusaSlicer 3: native configuration parent must precede its child"),
    ("negative parent", [source("a"), source(config_parent=-1)],
     "PrusaSlicer 3: native configuration parent must precede its child"),
    ("text parent", [source("a"), source(config_parent="0")],
     "invalid native options JSON: [json.exception.type_error.302] type must be number, but is string"),
    ("failed test", [source(config_patch=[{"op": "test", "path": "/preset/print/name", "value": "x"}])],
     'invalid native options JSON: [json.exception.other_error.501] unsuccessful: '
     '{"op":"test","path":"/preset/print/name","value":"x"}'),
    ("missing path", [source(config_patch=[{"op": "replace", "path": "/nope/x", "value": 1}])],
     "invalid native options JSON: [json.exception.out_of_range.403] key 'nope' not found"),
    ("patch not an array", [source(config_patch={"op": "remove", "path": "/base"})],
     "invalid native options JSON: [json.exception.parse_error.104] parse error: "
     "JSON patch must be an array of objects"),
    ("no patch in the parent", [{"machine_uid": "a"}, source(config_parent=0)],
     "invalid native options JSON: [json.exception.out_of_range.403] key 'config_patch' not found"),
    ("member below a text", [source(config_patch=[{"op": "add", "path": "/preset/print/name/x", "value": 1}])],
     "invalid native options JSON: [json.exception.out_of_range.404] unresolved reference token 'x'"),
    ("nesting", [source(config_patch=[{"op": "copy", "from": "/deep", "path": "/deep/0/0/0/0/0/0/0/0/-"}])],
     "PrusaSlicer 3: native configuration patch nests deeper than 512 levels"),
    ("doubling copies", [source(config_patch=DOUBLING)],
     "PrusaSlicer 3: native configuration patch copies more than 1000000 values"),
    # The options resolve the parent first: its child goes on from it with what its copies left.
    ("copies of a parent and its child",
     [source(config_patch=DOUBLING[:9]), source(config_parent=0, config_patch=DOUBLING[:1])],
     "PrusaSlicer 3: native configuration patch copies more than 1000000 values"),
]


@pytest.mark.parametrize("sources, message", [case[1:] for case in RESOLUTION_FAILURES],
                         ids=[case[0] for case in RESOLUTION_FAILURES])
def test_resolution_failures(crafted_data, sources, message):
    crafted = catalog(*sources)
    crafted["base"].update(deep=nested_arrays(505), list=[0] * 1000)
    assert options(crafted_data, crafted) == message


def test_real_parent_index_is_truncated(crafted_data):
    crafted = catalog(source("a", config_patch=rename_sheet("A")), source(config_parent=0.9))
    assert sheet_of(options(crafted_data, crafted)) == "A"


def twins(second_patch):
    # Two sources alike but for their patches; the second is the parent of the selected machine's.
    return catalog(source("prusa:twin", config_parent=1, config_patch=rename_sheet("one")), source("prusa:x"),
                   source("prusa:twin", config_parent=1, config_patch=second_patch), source(config_parent=2))


@pytest.mark.parametrize("second_patch, sheet", [
    (rename_sheet("two"), "two"),
    # The parent must precede the first source equal to its child, patches included.
    (rename_sheet("one"), "PrusaSlicer 3: native configuration parent must precede its child"),
])
def test_sources_are_equal_with_their_patches(crafted_data, second_patch, sheet):
    answer = options(crafted_data, twins(second_patch))
    assert (sheet_of(answer) if isinstance(answer, dict) else answer) == sheet


def test_repeated_members_keep_their_last_value(crafted_data):
    kept = json.dumps(source(display_name="kept", config_patch=rename_sheet("first")))[:-1]
    kept += ', "config_patch": ' + json.dumps(rename_sheet("last")) + "}"
    text = json.dumps(catalog(source(display_name="dropped")))[:-1] + ', "sources": [' + kept + "]}"
    answer = options(crafted_data, text)
    assert (answer["display_name"], sheet_of(answer)) == ("kept", "last")


def later_base():
    base = mk4s_container()
    base["preset"]["hw_config"]["sheet"]["name"] = "later"
    return base


@pytest.mark.parametrize("text, answer", [
    # The base is looked up before the parent chain is walked.
    (json.dumps({"application_version": VERSION, "sources": [source(config_parent=5)]}),
     "invalid native options JSON: [json.exception.out_of_range.403] key 'base' not found"),
    (json.dumps(catalog(source()))[:-1] + ', "base": ' + json.dumps(later_base()) + "}", "later"),
])
def test_resolutions_start_from_the_base(crafted_data, text, answer):
    result = options(crafted_data, text)
    assert (sheet_of(result) if isinstance(result, dict) else result) == answer


@pytest.mark.parametrize("levels, first_source", [
    (509, {"default_filament_profile_names": ["PLA"], "default_print_profile_name": "print",
           "machine_uid": "prusa:mk4s", "nozzle_uid": "nozzle:0.4mm"}),
    # Patches nested below the catalog, its sources and a source count towards the text's depth.
    (510, "invalid native source catalog JSON: [json.exception.parse_error.101] parse error: "
          "nesting exceeds 512 levels"),
])
def test_patches_count_towards_the_nesting_limit(crafted_data, levels, first_source):
    answer = listing(crafted_data, catalog(source(config_patch=nested_arrays(levels))))
    assert (json.loads(answer)["sources"][0] if answer.startswith("{") else answer) == first_source


def replace_nozzle(value):
    return [{"op": "replace", "path": "/preset/hw_config/tools/0/features/nozzle_diameter", "value": value}]


@pytest.mark.parametrize("patch, answer", [
    (rename_sheet("B"), "Satin Sheet"),
    ([{"op": "replace", "path": "/nope/x", "value": 1}],
     "invalid native options JSON: [json.exception.out_of_range.403] key 'nope' not found"),
    (replace_nozzle(nested_arrays(506)), "Satin Sheet"),
    (replace_nozzle(nested_arrays(507)), "PrusaSlicer 3: native configuration patch nests deeper than 512 levels"),
    # What the listing reads of the source must still be there.
    ([{"op": "replace", "path": "/preset", "value": 1}],
     "invalid native options JSON: [json.exception.type_error.304] cannot use at() with number"),
    ([{"op": "replace", "path": "/configuration", "value": {}}],
     "invalid native options JSON: [json.exception.out_of_range.403] key 'filament_settings' not found"),
    ([{"op": "replace", "path": "/configuration/filament_settings", "value": {}}], "Satin Sheet"),
])
def test_a_source_adding_no_preset_name_still_fails_to_resolve(crafted_data, patch, answer):
    # The options list the presets of both sources of the machine; the second's are the first's.
    result = options(crafted_data, catalog(source(), source(config_parent=0, config_patch=patch)))
    assert (sheet_of(result) if isinstance(result, dict) else result) == answer


KEEP_NAME = {"op": "copy", "from": "/preset/hw_config/sheet/name", "path": "/kept"}
NEW_SHEET = {"op": "replace", "path": "/preset/hw_config/sheet", "value": {"type": "new", "name": "New"}}
NAME_BACK = {"op": "copy", "from": "/kept", "path": "/preset/hw_config/sheet/name"}


@pytest.mark.parametrize("patches, sheet", [
    # What an operation reads before a replacement is what the start held, however the start was made.
    ([[KEEP_NAME, NEW_SHEET, NAME_BACK]], "Satin Sheet"),
    ([[{"op": "test", "path": "/preset/hw_config/sheet/name", "value": "Satin Sheet"}, NEW_SHEET]], "New"),
    ([[{"op": "replace", "path": "/preset/hw_config/sheet/name", "value": "Inner"}, KEEP_NAME, NEW_SHEET, NAME_BACK]],
     "Inner"),
    ([[{**KEEP_NAME, "op": "move"}, NEW_SHEET, NAME_BACK]], "Satin Sheet"),
    # The second source goes on from the first, resolved before it when the palette is looked for.
    ([rename_sheet("A"), load_petg() + [KEEP_NAME, NEW_SHEET, NAME_BACK]], "A"),
])
def test_replaced_members_hold_what_earlier_operations_read(crafted_data, patches, sheet):
    sources = [source(config_patch=patches[0])]
    if len(patches) > 1:
        sources.append(source(config_parent=0, config_patch=patches[1]))
    answer = options(crafted_data, catalog(*sources), source_materials=[{"material_type": "PETG"}])
    assert (sheet_of(answer) if isinstance(answer, dict) else answer) == sheet


FAILED_TEST = {"op": "test", "path": "/preset/print/name", "value": "x"}


@pytest.mark.parametrize("function", ["resolve_project_materials", "compose_project_settings"])
@pytest.mark.parametrize("settings, message", [
    # A palette the first source holds: the options resolve the second, which fails.
    ({}, "unsuccessful: " + json.dumps(FAILED_TEST, separators=(",", ":"))),
    # The material check fails first.
    ({"fan": 1}, "PrusaSlicer 3: unsupported material override 'fan'"),
])
def test_the_material_check_fails_before_the_options(crafted_data, function, settings, message):
    crafted = catalog(source(), source(config_parent=0, config_patch=[FAILED_TEST]))
    request = options_request(project_source="zorvik_native",
                              source_materials=[{"material_type": "PLA", "native_settings": settings}])
    files = {"translations/targets/prusa.json": TARGET, CATALOG_PATH: crafted, "translations/canonical.json": []}
    assert crafted_data(files, [call(function, request)])[0]["message"].endswith(message)


MOVE_INTO_FIRST = {"op": "move", "from": "/pair/0", "path": "/pair/0/x"}
COPY_MOVED = {"op": "copy", "from": "/pair/0/x", "path": "/preset/hw_config/sheet/name"}


@pytest.mark.parametrize("pair, patch, result", [
    # The removal shifts the object to the front, so the text lands inside it.
    (["moved", {}], [MOVE_INTO_FIRST, COPY_MOVED], "moved"),
    # The removal leaves a text in front: nothing may be added below it, and the object is not lost.
    ([{}, "text"], [MOVE_INTO_FIRST],
     "invalid native options JSON: [json.exception.out_of_range.404] unresolved reference token 'x'"),
])
def test_move_adds_where_its_removal_leaves_the_destination(crafted_data, pair, patch, result):
    crafted = catalog(source(config_patch=patch))
    crafted["base"]["pair"] = pair
    answer = options(crafted_data, crafted)
    assert (sheet_of(answer) if isinstance(answer, dict) else answer) == result


@pytest.mark.parametrize("material, members, answer", [
    # A preset without a name loads none; one that is no object is refused where its name is read.
    ({"id": "x"}, {}, [("PLA", "")]),
    ({"id": "x"}, {"native_filament_profile_names": ["PLA"]}, [("PLA", "")]),
    (5, {}, "invalid native options JSON: [json.exception.type_error.306] cannot use value() with number"),
    (5, {"source_materials": [{"native_filament_profile_name": "PLA"}]},
     "invalid native options JSON: [json.exception.type_error.306] cannot use value() with number"),
])
def test_presets_are_matched_by_their_names(crafted_data, material, members, answer):
    crafted = catalog(source(config_patch=[{"op": "replace", "path": "/preset/materials/0", "value": material}]))
    result = options(crafted_data, crafted, **members)
    profiles = result["filament_profiles"] if isinstance(result, dict) else None
    assert ([(p["name"], p["material_type"]) for p in profiles] if profiles is not None else result) == answer


SHEET_NAME = "/preset/hw_config/sheet/name"
PATCH_ERROR = "invalid native options JSON: [json.exception."


@pytest.mark.parametrize("operation, answer", [
    # An operation of exactly an op, a path and a value runs as the same operation with other members.
    ({"op": "replace", "path": SHEET_NAME, "value": "B"}, "B"),
    ({"op": "replace", "path": SHEET_NAME, "value": "B", "from": "/x"}, "B"),
    ({"op": "add", "path": "/preset/materials/-", "value": {"name": "B"}}, "Satin Sheet"),
    ({"op": "remove", "path": SHEET_NAME, "value": "B"}, PATCH_ERROR + "out_of_range.403] key 'name' not found"),
    ({"op": "copy", "path": SHEET_NAME, "value": "B"},
     PATCH_ERROR + "parse_error.105] parse error: operation 'copy' must have member 'from'"),
    ({"op": 5, "path": SHEET_NAME, "value": "B"},
     PATCH_ERROR + "parse_error.105] parse error: operation must have string member 'op'"),
    ({"op": "swap", "path": SHEET_NAME, "value": "B"},
     PATCH_ERROR + "parse_error.105] parse error: operation value 'swap' is invalid"),
    ({"op": "add", "path": "/preset/nope/name", "value": "B"}, PATCH_ERROR + "out_of_range.403] key 'nope' not found"),
    ({"op": "replace", "path": "", "value": 1}, PATCH_ERROR + "type_error.304] cannot use at() with number"),
])
def test_patch_operations_run_as_the_library_runs_them(crafted_data, operation, answer):
    result = options(crafted_data, catalog(source(config_patch=[operation])))
    assert (sheet_of(result) if isinstance(result, dict) else result) == answer
