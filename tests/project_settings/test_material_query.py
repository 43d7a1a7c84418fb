import pytest

from builtin_data import crafted_tree, request, source_of

COMBINE = "Selected native filament profiles cannot be combined: "
ADVICE = (". Select profiles with compatible shared settings or provide an exported native project configuration "
          "for these materials.")


def edited(change):
    tree = crafted_tree()
    change(tree)
    return tree


def resolve(crafted_data, tree, *requests):
    return crafted_data(tree, [("resolve_project_materials", r) for r in requests])


def test_resolves_one_native_preset_per_slot(crafted_data):
    plain, unknown = resolve(crafted_data, crafted_tree(), request(), request(source_materials=[
        {"material_type": "PLA", "native_filament_profile_name": "Nope"}]))
    result = plain["result"]
    assert (result["ready"], result["issues"], result["build_plate_uid"]) == (True, [], "hot")
    assert [m["selected_profile_name"] for m in result["materials"]] == ["Brand PLA", "Open PETG"]
    # An unresolved slot is an answer, not an error.
    assert unknown["result"]["ready"] is False
    assert [i["code"] for i in unknown["result"]["issues"]] == ["native_material_selection_invalid"]


def filament(tree, name):
    return tree["native_project_sources/filament/" + name + ".json"]


@pytest.mark.parametrize("change, names, reason", [
    (None, ["Brand PLA", "Wide PLA"],
     "native material field 'nozzle_temperature' has incompatible group widths in 'Brand PLA' and 'Wide PLA'"),
    # Slots sharing a preset: the message names the first slot of each preset that differs.
    (None, ["Brand PLA", "Brand PLA", "Wide PLA", "Wide PLA"],
     "native material field 'nozzle_temperature' has incompatible group widths in 'Brand PLA' and 'Wide PLA'"),
    (None, ["Wide PLA", "Brand PLA"],
     "native material field 'nozzle_temperature' in 'Wide PLA' has unsupported group width 2 for its native role"),
    (lambda t: [filament(t, "pla").update(layer_height="0.2"), filament(t, "petg").update(layer_height="0.3")],
     ["Brand PLA", "Open PETG"],
     "native material profiles disagree on non-material setting 'layer_height' between 'Brand PLA' and "
     "'Open PETG'; select profiles with a shared value"),
    (lambda t: filament(t, "pla").update(enable_support="1"), ["Brand PLA", "Open PETG"],
     "native material profile 'Brand PLA' defines non-material setting 'enable_support' while another selected "
     "profile omits it; no matching native schema default is recorded"),
    (lambda t: filament(t, "pla").update(filament_colour=["#FFFFFF"]), ["Brand PLA", "Open PETG"],
     "native material profile 'Open PETG' omits slice setting 'filament_colour' and the exact target has no "
     "recorded native schema default"),
    (lambda t: filament(t, "petg").update(filament_type=["PETG", "PETG"], nozzle_temperature=["240", "240"]),
     ["Open PETG"],
     "native material field 'filament_type' in 'Open PETG' has unsupported group width 2 for its native role"),
])
def test_presets_that_cannot_be_combined_are_an_issue(crafted_data, change, names, reason):
    tree = edited(change) if change else crafted_tree()
    palette = [{"material_type": "PLA" if "PLA" in n else "PETG"} for n in names]
    [record] = resolve(crafted_data, tree, request(source_materials=palette, native_filament_profile_names=names))
    result = record["result"]
    assert result["ready"] is False
    assert result["issues"][-1] == {
        "build_plate_uid": "hot", "code": "native_material_settings_incompatible", "material_index": None,
        "material_name": "", "material_type": "", "message": COMBINE + reason + ADVICE}


def no_default_process(tree):
    del source_of(tree)["default_print_profile_name"]


@pytest.mark.parametrize("change, request_, message", [
    (None, request(project_source=None), "a missing project_json requires project_source='zorvik_native'"),
    (None, request(project_source="native"), "a missing project_json requires project_source='zorvik_native'"),
    (None, request(application_version=None), "material selection requires non-empty 'application_version'"),
    (lambda t: source_of(t)["availability"].update(machine="unavailable"), request(),
     "built-in native machine source is unavailable for Machine 0.4: exact native machine source missing"),
    (lambda t: source_of(t)["availability"].update(machine="missing", reason="not shipped"), request(),
     "built-in native machine source is unavailable for Machine 0.4: not shipped"),
    (None, request(source_materials=[]), "source_materials must contain at least one selected material"),
    (None, request(source_materials={}), "built-in request requires an array 'source_materials'"),
    (None, request(native_print_profile_name=""), "native_print_profile_name must be non-empty text"),
    (None, request(native_print_profile_name="Gone"),
     "native process source native profile 'Gone' is unavailable: not shipped"),
    (None, request(native_print_profile_name="0.08mm"),
     "native process source has no exact native profile named '0.08mm'"),
    (no_default_process, request(),
     "built-in source has no unique native default process; select exact native_print_profile_name from "
     "print_profile_options"),
    (lambda t: t["native_project_sources/source-index.json"]["sources"].append(source_of(t)), request(),
     "no unique built-in native source for Slicer 1.0 m1 n04"),
    (lambda t: source_of(t).pop("availability"), request(),
     "invalid material selection JSON: [json.exception.out_of_range.403] key 'availability' not found"),
    # The target's defaults are checked before their bed type picks the plate for the materials.
    (lambda t: t["translations/targets/slicer.json"].update(native_project_defaults=["Cool Plate"]), request(),
     "target-version native project defaults must be an object"),
    (lambda t: t["translations/targets/slicer.json"].update(native_project_defaults={"curr_bed_type": 3}), request(),
     "target-version native project default curr_bed_type must be non-empty text"),
])
def test_refuses_requests_the_built_in_road_cannot_take(crafted_data, change, request_, message):
    tree = edited(change) if change else crafted_tree()
    assert resolve(crafted_data, tree, request_) == [{"error": "ValueError", "message": message}]
