import os

import pytest

import zorvik_metadata as zm
from options_data import crafted_tree, options_request, source_of


def list_options(crafted_data, tree, request):
    return crafted_data(tree, [("list_project_options", request)])[0]


PLATES = [{"build_plate_uid": "hot", "name": "High Temp Plate"}, {"build_plate_uid": "cool", "name": "Cool Plate"}]


def filament_options(brand_pla_plate_ok=True, open_petg_plate_ok=True):
    plate_reason = "native profile does not support the selected build plate"

    def availability(ok):
        return {"available": True} if ok else {"available": False, "unavailable_reason": plate_reason}

    return [
        {**availability(brand_pla_plate_ok), "machine_compatible": True, "material_type": "PLA", "name": "Brand PLA",
         "supported_build_plate_uids": ["hot"], "vendor": "Brand A"},
        {"available": False, "machine_compatible": False, "material_type": "PLA", "name": "Other PLA",
         "supported_build_plate_uids": ["hot", "cool"],
         "unavailable_reason": "native profile is incompatible with the selected machine", "vendor": ""},
        {"available": False, "machine_compatible": False, "material_type": "", "name": "No Type",
         "supported_build_plate_uids": ["hot", "cool"], "unavailable_reason": "native profile has no material type",
         "vendor": ""},
        {**availability(open_petg_plate_ok), "machine_compatible": True, "material_type": "PETG", "name": "Open PETG",
         "supported_build_plate_uids": ["hot"], "vendor": ""},
        {"available": False, "name": "Unshipped", "unavailable_reason": "native profile file is unavailable"},
    ]


def test_lists_the_choices_of_one_machine_and_nozzle(crafted_data):
    result = list_options(crafted_data, crafted_tree(), options_request())
    assert result == {"result": {
        "application_version": "1.0",
        "availability": {"machine": "available", "material": "available", "process": "available"},
        "build_plates": PLATES,
        "compatibility_source": {"source_application_version": "2.0", "source_profile_name": "Machine 0.4 (other)",
                                 "source_slicer_id": "Other"},
        "default_filament_profile_names": ["Brand PLA"],
        "default_print_profile_name": "0.20mm",
        "filament_profiles": filament_options(),
        "machine_uid": "m1",
        "nozzle_uid": "n04",
        "print_profiles": [
            {"available": True, "layer_height": "0.2", "name": "0.20mm"},
            {"available": True, "layer_height": "0.12", "name": "0.12mm"},
            {"available": False, "name": "Missing", "unavailable_reason": "native profile file is unavailable"},
            {"available": False, "name": "Gone", "unavailable_reason": "not shipped"},
        ],
        "process_settings_contract": {"fields": {"layer_height": {"type": "number"}}},
        "schema_version": 1,
        "slicer_id": "Slicer",
        "source_machine_profile_name": "Machine 0.4",
    }}


@pytest.mark.parametrize("plate, pla_ok, petg_ok", [("hot", True, True), ("cool", False, False)])
def test_selected_build_plate_sets_availability(crafted_data, plate, pla_ok, petg_ok):
    result = list_options(crafted_data, crafted_tree(), options_request(build_plate_uid=plate))["result"]
    assert result["filament_profiles"] == filament_options(pla_ok, petg_ok)
    assert result["build_plates"] == PLATES


def edit(change):
    tree = crafted_tree()
    change(tree)
    return tree


def test_absent_defaults_and_compatibility_project(crafted_data):
    keys = ("default_filament_profile_names", "default_print_profile_name", "compatibility_project")
    tree = edit(lambda t: [source_of(t).pop(key) for key in keys])
    result = list_options(crafted_data, tree, options_request())["result"]
    assert result["default_filament_profile_names"] == []
    assert result["default_print_profile_name"] == ""
    assert "compatibility_source" not in result


def index_of(tree):
    return tree["native_project_sources/source-index.json"]


def add_chain(tree, kind, option, profiles, references):
    """Adds an option named `option` at {kind}/{option}.json over crafted profiles and edges."""
    options = {"filament": "filament_profile_options", "process": "print_profile_options"}[kind]
    source_of(tree)[options].insert(0, {"name": option, "path": f"{kind}/{option}.json"})
    tree.update({f"native_project_sources/{kind}/{name}.json": profile for name, profile in profiles.items()})
    index_of(tree)["references"].update(
        {f"{kind}/{name}.json": {edge: f"{kind}/{target}.json" for edge, target in edges.items()}
         for name, edges in references.items()})


def test_option_settings_follow_own_members_then_includes_last_first_then_the_parent(crafted_data):
    # The lookup order is layered, inc2, shared, inc1, mid (shared, met again, adds nothing).
    tree = crafted_tree()
    add_chain(tree, "filament", "layered", {
        "layered": {"inherits": "mid", "include": ["inc1", "inc2"]},
        "inc1": {"filament_type": "PETG", "cool_plate_temp": ["55"], "compatible_printers": ["Machine 0.4"]},
        "inc2": {"inherits": "shared"},
        "shared": {"filament_type": "ABS", "filament_vendor": ["From shared"], "hot_plate_temp": ["0"]},
        "mid": {"inherits": "shared", "filament_vendor": ["From mid"], "cool_plate_temp": ["0"],
                "compatible_printers": ["Other Machine"]},
    }, {"layered": {"inherits:mid": "mid", "include:inc1": "inc1", "include:inc2": "inc2"},
        "inc2": {"inherits:shared": "shared"}, "mid": {"inherits:shared": "shared"}})
    add_chain(tree, "process", "layered", {
        "layered": {"inherits": "coarse", "include": "fine"}, "coarse": {"layer_height": "0.3"},
        "fine": {"layer_height": "0.08"},
    }, {"layered": {"inherits:coarse": "coarse", "include:fine": "fine"}})
    result = list_options(crafted_data, tree, options_request())["result"]
    assert result["filament_profiles"][0] == {
        "available": True, "machine_compatible": True, "material_type": "ABS", "name": "layered",
        "supported_build_plate_uids": ["cool"], "vendor": "From shared"}
    assert result["print_profiles"][0] == {"available": True, "layer_height": "0.08", "name": "layered"}


def target_of(tree):
    return tree["translations/targets/slicer.json"]


MISSING = "[json.exception.out_of_range.403] key '{}' not found"

ERROR_CASES = [
    ("no slicer", None, options_request(slicer_id=None), "options request requires non-empty 'slicer_id'"),
    ("empty machine", None, options_request(machine_uid=""), "options request requires non-empty 'machine_uid'"),
    ("no nozzle", None, options_request(nozzle_uid=None), "options request requires non-empty 'nozzle_uid'"),
    ("empty plate", None, options_request(build_plate_uid=""), "options request requires non-empty 'build_plate_uid'"),
    ("plate not text", None, options_request(build_plate_uid=5),
     "options request requires non-empty 'build_plate_uid'"),
    ("plate of the target only", None, options_request(build_plate_uid="textured"),
     "build_plate_uid is not supported by the requested target/machine"),
    ("unknown version", None, options_request(application_version="2.0"),
     "unsupported metadata target version: Slicer 2.0"),
    ("no source", None, options_request(nozzle_uid="n06"), "no unique native source for requested machine/nozzle"),
    ("two sources", lambda t: index_of(t)["sources"].append(source_of(t)), options_request(),
     "no unique native source for requested machine/nozzle"),
    ("source without preset name", lambda t: source_of(t).pop("source_machine_profile_name"), options_request(),
     "native source requires non-empty 'source_machine_profile_name'"),
    ("nozzle not canonical", lambda t: t["translations/canonical.json"]["machines"][0].update(
        supported_nozzle_uids=["n06"]), options_request(),
     "no Zorvik canonical machine/nozzle identity for Slicer 1.0 m1 n04"),
    ("canonical machine uid not text", lambda t: t["translations/canonical.json"]["machines"].insert(
        0, {"machine_uid": 7}), options_request(),
     "no Zorvik canonical machine/nozzle identity for Slicer 1.0 m1 n04"),
    ("binding preset name not text", lambda t: target_of(t)["machine_bindings"].insert(
        0, {"machine_uid": "m1", "nozzle_uid": "n04", "source_profile_name": 5}), options_request(),
     "invalid native options JSON: [json.exception.type_error.302] type must be string, but is number"),
    ("binding for another preset", lambda t: target_of(t)["machine_bindings"][0].update(
        source_profile_name="Machine 0.6"), options_request(),
     "no Zorvik target machine binding for Slicer 1.0 m1 n04 (native profile 'Machine 0.4')"),
    ("canonical data missing", lambda t: t.pop("translations/canonical.json"), options_request(),
     "native source profile is missing: translations/canonical.json"),
    ("canonical data not an object", lambda t: t.update({"translations/canonical.json": []}), options_request(),
     "canonical data must be a JSON object"),
    ("source without availability", lambda t: source_of(t).pop("availability"), options_request(),
     "invalid native options JSON: " + MISSING.format("availability")),
    ("compatibility project incomplete", lambda t: source_of(t)["compatibility_project"].pop("source_profile_name"),
     options_request(), "invalid native options JSON: " + MISSING.format("source_profile_name")),
    ("target without process contract", lambda t: target_of(t).pop("process_settings_contract"), options_request(),
     "invalid native options JSON: " + MISSING.format("process_settings_contract")),
    ("no print options", lambda t: source_of(t).pop("print_profile_options"), options_request(),
     "native source requires an array 'print_profile_options'"),
    ("print option without name", lambda t: source_of(t)["print_profile_options"][0].pop("name"), options_request(),
     "invalid native options JSON: " + MISSING.format("name")),
    ("print option with empty path", lambda t: source_of(t)["print_profile_options"][0].update(path=""),
     options_request(), "native process requires non-empty 'path'"),
    ("broken process profile", lambda t: t.update({"native_project_sources/process/020.json": "{"}),
     options_request(), "invalid native profile JSON: [json.exception.parse_error.101] parse error at line 1, "
     "column 2: syntax error while parsing object key - unexpected end of input; expected string literal"),
    ("no filament options", lambda t: source_of(t).pop("filament_profile_options"), options_request(),
     "native source requires an array 'filament_profile_options'"),
    ("filament option without name", lambda t: source_of(t)["filament_profile_options"][0].pop("name"),
     options_request(), "native material requires non-empty 'name'"),
    ("filament option with a number path", lambda t: source_of(t)["filament_profile_options"][0].update(path=5),
     options_request(), "native material requires non-empty 'path'"),
    ("unavailable reason not text", lambda t: source_of(t)["filament_profile_options"][4].update(
        unavailable_reason=5), options_request(),
     "invalid native options JSON: [json.exception.type_error.302] type must be string, but is number"),
    ("PrusaSlicer 3 target", lambda t: target_of(t).update(project_format="prusa3"), options_request(),
     "PrusaSlicer 3: bundled native configuration catalog is missing"),
]


@pytest.mark.parametrize("change, request_, message", [case[1:] for case in ERROR_CASES],
                         ids=[case[0] for case in ERROR_CASES])
def test_refuses_broken_requests_and_data(crafted_data, change, request_, message):
    tree = edit(change) if change else crafted_tree()
    assert list_options(crafted_data, tree, request_) == {"error": "ValueError", "message": message}


def options_over_one_base(count):
    """`count` filament options over one 65534-member base, each repeating one of its keys."""
    tree = crafted_tree()
    source_of(tree)["filament_profile_options"] = []
    tree["native_project_sources/filament/base.json"] = {f"k{n}": "" for n in range(65534)}
    for n in range(count):
        add_chain(tree, "filament", f"f{n}", {f"f{n}": {"inherits": "base", "k0": "own"}},
                  {f"f{n}": {"inherits:base": "base"}})
    return tree


# Counted as flattened: the two process options (3 settings), every filament option (65535
# distinct settings) and, once two options share it, the base (65534): 1048562 for 15 options.
@pytest.mark.parametrize("count, refused", [(15, False), (16, True)])
def test_listed_options_count_against_the_settings_budget(crafted_data, count, refused):
    result = list_options(crafted_data, options_over_one_base(count), options_request())
    if refused:
        assert result == {"error": "ValueError", "message": "native profile chains resolve more than 1048576 settings"}
    else:
        assert [option["name"] for option in result["result"]["filament_profiles"]] == [
            f"f{n}" for n in reversed(range(count))]


def packaged_sources():
    index = os.path.join(os.path.dirname(zm.__file__), "zorvik_metadata_data", "native_project_sources",
                         "source-index.json")
    if not os.path.isfile(index):
        return []
    sources = []
    for target in zm.list_targets()["targets"]:
        if target["slicer_id"] == "PrusaSlicer":
            continue
        catalog = zm.list_machines(target["slicer_id"], target["application_version"])
        sources += [(target["slicer_id"], target["application_version"], source["machine_uid"], source["nozzle_uid"])
                    for source in catalog["sources"]]
    return sources


def check_filament_option(option, plate_uids):
    if "material_type" not in option:
        assert set(option) == {"available", "name", "unavailable_reason"}
        assert option["available"] is False
        return
    assert set(option) - {"unavailable_reason"} == {"available", "machine_compatible", "material_type", "name",
                                                      "supported_build_plate_uids", "vendor"}
    assert option["available"] is not ("unavailable_reason" in option)
    assert option["machine_compatible"] == (option["material_type"] != "" and option.get("unavailable_reason") !=
                                            "native profile is incompatible with the selected machine")
    assert set(option["supported_build_plate_uids"]) <= plate_uids


@pytest.mark.parametrize("slicer_id, version, machine_uid, nozzle_uid", packaged_sources() or [
    pytest.param(None, None, None, None, marks=pytest.mark.skip(reason="no packaged native sources"))])
def test_every_packaged_source_lists_its_options(slicer_id, version, machine_uid, nozzle_uid):
    request = {"slicer_id": slicer_id, "application_version": version, "machine_uid": machine_uid,
               "nozzle_uid": nozzle_uid}
    options = zm.list_project_options(request)
    assert (options["slicer_id"], options["application_version"], options["machine_uid"], options["nozzle_uid"]) == (
        slicer_id, version, machine_uid, nozzle_uid)
    assert options["schema_version"] == 1
    plate_uids = {plate["build_plate_uid"] for plate in options["build_plates"]}
    assert all(set(plate) == {"build_plate_uid", "name"} for plate in options["build_plates"])
    for option in options["filament_profiles"]:
        check_filament_option(option, plate_uids)
    for option in options["print_profiles"]:
        assert option["available"] is ("unavailable_reason" not in option)
    for plate in options["build_plates"]:
        on_plate = zm.list_project_options({**request, "build_plate_uid": plate["build_plate_uid"]})
        for option, before in zip(on_plate["filament_profiles"], options["filament_profiles"]):
            check_filament_option(option, plate_uids)
            assert option["available"] == (before["available"] and
                                           plate["build_plate_uid"] in option["supported_build_plate_uids"])
