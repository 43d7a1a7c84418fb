"""compose_project_settings on the built-in road: a project made from the target slicer's own
presets, stamped as a save of that slicer and handed to the composition core."""
import json

import pytest

import zorvik_metadata as zm

from builtin_data import composing_tree, request

ORCA = {"project_source": "zorvik_native", "slicer_id": "OrcaSlicer", "application_version": "2.4.2",
        "nozzle_uid": "nozzle:0.4mm", "source_materials": [{"material_type": "PLA", "colour": "#FF0000"},
                                                           {"material_type": "PETG", "colour": "#00FF00"}]}


def compose(crafted_data, tree, *requests):
    return crafted_data(tree, [("compose_project_settings", r) for r in requests])


def test_project_is_stamped_as_a_save_of_the_target(crafted_data):
    [record] = compose(crafted_data, composing_tree(), request())
    result = record["result"]
    project = result["project_settings"]
    assert {key: project[key] for key in (
        "name", "from", "version", "printer_settings_id", "print_settings_id", "filament_settings_id",
        "default_print_profile", "default_filament_profile", "print_compatible_printers")} == {
        "name": "project_settings", "from": "project", "version": "1.0.0.7",
        "printer_settings_id": "Machine 0.4", "print_settings_id": "0.20mm",
        "filament_settings_id": ["Brand PLA", "Open PETG"], "default_print_profile": "0.20mm",
        "default_filament_profile": ["Brand PLA", "Open PETG"], "print_compatible_printers": ["Machine 0.4"]}
    for key in ("inherits", "include", "setting_id", "compatible_printers", "compatible_prints", "type",
                "instantiation", "filament_id", "filament_notes_extra"):
        assert key not in project, key
    assert result["material_source"] == {"filament_settings_id": ["Brand PLA", "Open PETG"],
                                         "source_application_version": "1.0", "source_slicer_id": "Slicer"}
    assert "process_source" not in result
    # Material keys become per-slot groups; a slot whose preset omits one takes the recorded default.
    assert project["nozzle_temperature"] == ["220", "215"]
    assert project["hot_plate_temp"] == ["60", "70"]
    # A recorded default fills a gap but never replaces the machine's own printer or process value.
    assert project["enable_support"] == "1"
    assert project["filament_colour"] == ["#FF0000", "#00FF00"]


def test_slots_sharing_presets_take_their_values_in_slot_order(crafted_data):
    kinds = ["PLA", "PETG", "PETG", "PLA", "PETG"]
    palette = [{"material_type": kind, "colour": "#%06X" % k} for k, kind in enumerate(kinds)]
    [record] = compose(crafted_data, composing_tree(), request(source_materials=palette))
    project = record["result"]["project_settings"]
    assert project["filament_settings_id"] == ["Brand PLA", "Open PETG", "Open PETG", "Brand PLA", "Open PETG"]
    assert project["nozzle_temperature"] == ["220", "215", "215", "220", "215"]
    assert project["hot_plate_temp"] == ["60", "70", "70", "60", "70"]
    assert project["filament_type"] == kinds


def without_printer_model(tree):
    del tree["native_project_sources/machine.json"]["printer_model"]
    return tree


def other_nozzle(tree):
    for name in ("pla", "petg"):
        tree["native_project_sources/filament/%s.json" % name]["nozzle_diameter"] = ["0.6"]
    return tree


@pytest.mark.parametrize("change, members, message", [
    (without_printer_model, {}, "selected process/material source conflicts with native hardware at 'printer_model'"),
    (other_nozzle, {}, "selected process/material source conflicts with native hardware at 'nozzle_diameter'"),
    (None, {"hardware_mode": "auto"}, "built-in native sources require hardware_mode='preserve_source'"),
    (None, {"hardware_mode": "target_binding"}, "built-in native sources require hardware_mode='preserve_source'"),
    (None, {"material_mode": "target_native_preset"},
     "built-in native sources require material_mode='preserve_template'"),
    (None, {"preserve_source_material_settings": False},
     "built-in native sources preserve the explicitly selected native material settings"),
    (None, {"preserve_source_material_settings": 1},
     "built-in native sources preserve the explicitly selected native material settings"),
])
def test_refuses_what_a_built_in_source_cannot_be(crafted_data, change, members, message):
    tree = change(composing_tree()) if change else composing_tree()
    assert compose(crafted_data, tree, request(**members)) == [{"error": "ValueError", "message": message}]


def broken_petg(tree):
    tree["native_project_sources/filament/petg.json"]["filament_type"] = ["PETG", "PLA"]
    return tree


@pytest.mark.parametrize("function", ["compose_project_settings", "resolve_project_materials"])
def test_a_broken_preset_the_palette_does_not_select_still_refuses(crafted_data, function):
    # Every offered preset is read before a slot is matched, so a palette never hides a broken one.
    palette = [{"material_type": "PLA", "colour": "#FF0000"}]
    records = crafted_data(broken_petg(composing_tree()), [(function, request(source_materials=palette))])
    assert records == [{"error": "ValueError",
                        "message": "native filament profile 'Open PETG' does not declare one consistent filament_type"}]


def test_explicit_modes_of_the_one_road_are_accepted(crafted_data):
    [record] = compose(crafted_data, composing_tree(), request(
        hardware_mode="preserve_source", material_mode="preserve_template", preserve_source_material_settings=True))
    assert record["result"]["effective_settings"]["hardware_mode"] == "preserve_source"


def test_unresolved_selection_raises_with_the_resolution(crafted_data):
    palette = [{"material_type": "PLA", "native_filament_profile_name": "Nope"}]
    [record] = compose(crafted_data, composing_tree(), request(source_materials=palette))
    assert record["error"] == "ProjectValidationError"
    assert record["detail"]["ready"] is False
    assert record["message"] == record["detail"]["issues"][0]["message"]


def test_an_unresolved_prusaslicer_palette_raises_with_its_whole_resolution():
    palette = [{"material_type": "PLA", "native_filament_profile_name": "Nope"}]
    request = {"slicer_id": "PrusaSlicer", "application_version": "3.0.0-alpha12", "machine_uid": "prusa:mk4s-mmu3",
               "nozzle_uid": "nozzle:0.4mm", "project_source": "zorvik_native", "source_materials": palette}
    message = ("^Selected native filament profile 'Nope' does not match this machine and material; "
               "select a compatible native preset\\.$")
    with pytest.raises(zm.ProjectValidationError, match=message) as error:
        zm.compose_project_settings(request)
    assert error.value.detail == zm.resolve_project_materials(request)
    assert error.value.detail["materials"] == [{
        "material_type": "PLA", "name": "", "selected_profile_name": None,
        "profiles": [{"available": True, "material_type": "PLA", "name": "Prusament PLA",
                      "supported_build_plate_uids": ["prusa-sheet:satin"], "vendor": ""}]}]


@pytest.mark.parametrize("members, expected, listed", [
    ({}, {"precise_outer_wall": "0"}, "0"),
    ({"process_settings": {"precise_outer_wall": "1"}}, {"precise_outer_wall": "1"}, "1"),
    ({"precise_outer_wall": "1"}, {}, "1"),
])
def test_orcaslicer_projects_say_whether_outer_walls_are_precise(members, expected, listed):
    result = zm.compose_project_settings({**ORCA, "machine_uid": "bambu:x1c", **members})
    assert result["project_settings"]["precise_outer_wall"] == listed


def test_composition_is_deterministic():
    text = json.dumps({**ORCA, "machine_uid": "bambu:x1c"})
    assert zm.compose_project_settings(text) == zm.compose_project_settings(text)


def with_compatibility_project(tree, settings, material="available"):
    source = tree["native_project_sources/source-index.json"]["sources"][0]
    recorded = {"source_slicer_id": "Slicer", "source_application_version": "1.0", "source_profile_name": "0.20mm"}
    source["compatibility_project"] = {**recorded, "path": "compat.json"}
    source["availability"]["material"] = material
    tree["native_project_sources/compat.json"] = {
        "source": {**recorded, "machine_uid": "m1", "nozzle_uid": "n04", "note": "recorded from our presets"},
        "project_settings": settings}
    return tree


def test_retained_materials_keep_the_compatibility_project_identities(crafted_data):
    [plain] = compose(crafted_data, composing_tree(), request())
    settings = plain["result"]["project_settings"]
    settings["filament_self_index"] = ["1", "2"]
    tree = with_compatibility_project(composing_tree(), settings)
    retained, chosen = compose(crafted_data, tree, request(), request(native_filament_profile_names=[
        "Brand PLA", "Open PETG"]))
    result = retained["result"]
    recorded = {"machine_uid": "m1", "note": "recorded from our presets", "nozzle_uid": "n04",
                "source_application_version": "1.0", "source_profile_name": "0.20mm", "source_slicer_id": "Slicer"}
    assert result["process_source"] == recorded
    assert result["material_source"] == {**recorded, "filament_settings_id": ["Brand PLA", "Open PETG"]}
    assert result["project_settings"]["filament_self_index"] == ["1", "2"]
    # Naming presets leaves the recorded materials: the native presets decide.
    assert chosen["result"]["material_source"] == {"filament_settings_id": ["Brand PLA", "Open PETG"],
                                                   "source_application_version": "1.0", "source_slicer_id": "Slicer"}
    assert chosen["result"]["process_source"] == recorded


def recorded_source(change):
    def edit(tree):
        change(tree["native_project_sources/compat.json"]["source"])
        return tree
    return edit


@pytest.mark.parametrize("change, members, message", [
    (recorded_source(lambda s: s.update(machine_uid="m2")), {},
     "compatibility source hardware identity differs from selected native source"),
    (recorded_source(lambda s: s.update(nozzle_uid=["n04"])), {},
     "compatibility source hardware identity differs from selected native source"),
    (recorded_source(lambda s: s.update(source_application_version="1.1")), {},
     "compatibility provenance differs from source index"),
    (recorded_source(lambda s: s.pop("machine_uid")), {},
     "invalid built-in project source JSON: [json.exception.out_of_range.403] key 'machine_uid' not found"),
    (None, {"native_print_profile_name": "Other"},
     "requested process does not match the recorded compatibility source"),
])
def test_refuses_a_compatibility_project_that_is_not_the_selected_source(crafted_data, change, members, message):
    tree = with_compatibility_project(composing_tree(), {"filament_settings_id": ["Brand PLA", "Open PETG"]})
    tree = change(tree) if change else tree
    assert compose(crafted_data, tree, request(**members)) == [{"error": "ValueError", "message": message}]


@pytest.mark.parametrize("looped", ["translations/canonical.json", "translations/targets/slicer.json"])
def test_file_system_failures_of_the_data_files_name_the_road(crafted_data, looped):
    tree = composing_tree()
    del tree[looped]
    name = looped.rsplit("/", 1)[1]
    records = crafted_data(tree, [("compose_project_settings", request()), ("resolve_project_materials", request())],
                           symlinks={looped: name})
    assert [(r["error"], r["message"].split(": filesystem error: ")[0]) for r in records] == [
        ("ValueError", "native project source file access failed"),
        ("ValueError", "native material selection file access failed")]
    assert all(r["message"].endswith("Too many levels of symbolic links [%s]" % (
        crafted_data.data_dir / looped)) for r in records)


def chained_presets(tree):
    """Machine and process presets that each inherit a base, overlapping in several keys."""
    sources = "native_project_sources/"
    tree[sources + "machine.json"].update(inherits="Machine base", enable_support="1", wall_loops="2")
    tree[sources + "machine_base.json"] = {"printer_model": "Base", "wall_loops": "9", "top_shell_layers": "5",
                                           "nozzle_diameter": ["0.6"], "setting_id": "MB"}
    tree[sources + "process/020.json"].update(inherits="Process base", wall_loops="3")
    tree[sources + "process/base.json"] = {"layer_height": "0.3", "sparse_infill_density": "15%",
                                           "top_shell_layers": "4", "enable_support": "0", "version": "2.0"}
    tree[sources + "source-index.json"]["references"] = {
        "machine.json": {"inherits:Machine base": "machine_base.json"},
        "process/020.json": {"inherits:Process base": "process/base.json"}}
    return tree


KEYS = ("layer_height", "sparse_infill_density", "enable_support", "wall_loops", "top_shell_layers",
        "printer_model", "nozzle_diameter")


@pytest.mark.parametrize("compatibility, expected", [
    # The process over the machine, each preset's own values over its base's.
    (None, ["0.2", "15%", "0", "3", "4", "M1", ["0.4"]]),
    # The machine over a compatibility project.
    ({"layer_height": "0.25", "wall_loops": "7", "enable_support": "0", "sparse_infill_density": "20%",
      "filament_settings_id": ["Brand PLA", "Open PETG"]},
     ["0.25", "20%", "1", "2", "5", "M1", ["0.4"]]),
])
def test_presets_layer_their_chains_in_order(crafted_data, compatibility, expected):
    tree = chained_presets(composing_tree())
    if compatibility is not None:
        tree = with_compatibility_project(tree, compatibility, material="unavailable")
    [record] = compose(crafted_data, tree, request())
    project = record["result"]["project_settings"]
    assert [project.get(key) for key in KEYS] == expected


def wide_presets(tree, padding):
    """The machine includes twice each of 14 presets over one 65533-member base; the process holds
    `padding` more settings."""
    sources = "native_project_sources/"
    tree[sources + "wide.json"] = {"printer_model": "M1", **{f"k{i}": "" for i in range(65532)}}
    references = {f"b{i}.json": {"inherits:wide": "wide.json"} for i in range(14)}
    for i in range(14):
        tree[sources + f"b{i}.json"] = {"inherits": "wide"}
    tree[sources + "machine.json"]["include"] = [f"b{i}" for i in range(14)] * 2
    references["machine.json"] = {f"include:b{i}": f"b{i}.json" for i in range(14)}
    tree[sources + "source-index.json"]["references"] = references
    tree[sources + "process/020.json"].update({f"p{i}": "" for i in range(padding)})
    return tree


# The budget counts every preset the call resolves as if flattened, each shared one once: the
# process (2 + padding), the base (65533), each branch (65534), the machine (65539) and the three
# filament presets (13) come to 1048563 + padding.
@pytest.mark.parametrize("padding, refused", [(13, False), (14, True)])
def test_built_in_presets_resolve_at_most_a_million_settings(crafted_data, padding, refused):
    [record] = compose(crafted_data, wide_presets(composing_tree(), padding), request())
    if refused:
        assert record == {"error": "ValueError", "message": "native profile chains resolve more than 1048576 settings"}
    else:
        assert record["result"]["project_settings"]["k0"] == ""


@pytest.mark.parametrize("later, expected", [
    # A later rule that shares the key across slots: the presets' values must then agree.
    (True, "Selected native filament profiles cannot be combined: native material profiles disagree on "
           "non-material setting 'hot_plate_temp' between 'Brand PLA' and 'Open PETG'; select profiles with a "
           "shared value. Select profiles with compatible shared settings or provide an exported native project "
           "configuration for these materials."),
    # An earlier one gives way to the target's own per-slot rule.
    (False, ["60", "70"]),
])
def test_a_key_under_two_snapshot_rules_follows_the_later(crafted_data, later, expected):
    tree = composing_tree()
    rules = tree["translations/targets/slicer.json"]["package_dialect"]["filament_snapshot"]["array_rules"]
    rules.insert(len(rules) if later else 0, {"keys": ["hot_plate_temp"], "material_source_override": False})
    [record] = compose(crafted_data, tree, request())
    if later:
        assert (record["error"], record["message"]) == ("ProjectValidationError", expected)
    else:
        assert record["result"]["project_settings"]["hot_plate_temp"] == expected


def with_per_slot_values(tree):
    tree["native_project_sources/filament/pla.json"].update(
        filament_start_gcode=['; "start" \\ é\n\tM104'], filament_cost=[20], fan_max_speed=["100"])
    tree["native_project_sources/filament/petg.json"].update(
        filament_start_gcode=["; start"], filament_cost=["25"], fan_max_speed=["100"])
    return tree


@pytest.mark.parametrize("as_text", [False, True])
def test_a_large_palette_takes_every_per_slot_value_as_its_preset_holds_it(crafted_data, as_text):
    palette = [{"material_type": kind, "colour": "#%06X" % k} for k, kind in enumerate(["PLA", "PETG"] * 128)]
    members = request(source_materials=palette)
    [record] = compose(crafted_data, with_per_slot_values(composing_tree()),
                       json.dumps(members) if as_text else members)
    result = record["result"]
    project = json.loads(json.loads(result)["project_settings_json"]) if as_text else result["project_settings"]
    assert project["filament_start_gcode"] == ['; "start" \\ é\n\tM104', "; start"] * 128
    assert project["filament_cost"] == [20, "25"] * 128
    assert project["fan_max_speed"] == ["100"] * 256
    assert project["nozzle_temperature"] == ["220", "215"] * 128


@pytest.mark.parametrize("members, kinds", [
    ({"filament_source_slots": list(range(7, -1, -1))}, ["PETG", "PLA"] * 4),
    ({"filament_slot_mode": "compact", "filament_source_slots": [0, 0, 0, 0, 1, 1, 1, 1]}, ["PLA"] * 4 + ["PETG"] * 4),
])
def test_slots_the_request_moves_take_every_per_slot_value_along(crafted_data, members, kinds):
    palette = [{"material_type": kind, "colour": "#%06X" % k} for k, kind in enumerate(["PLA", "PETG"] * 4)]
    [record] = compose(crafted_data, with_per_slot_values(composing_tree()), request(source_materials=palette, **members))
    project = record["result"]["project_settings"]
    gcode = {"PLA": '; "start" \\ é\n\tM104', "PETG": "; start"}
    assert project["filament_type"] == kinds
    assert project["nozzle_temperature"] == [{"PLA": "220", "PETG": "215"}[kind] for kind in kinds]
    assert project["filament_start_gcode"] == [gcode[kind] for kind in kinds]


def test_a_saved_identity_key_the_composition_reads_stays_an_array_over_many_slots(crafted_data):
    # A one-text form repeats the text once per slot; a key the later steps read by name stays a
    # plain array however many slots there are.
    tree = composing_tree()
    identity = tree["translations/targets/slicer.json"]["package_dialect"]["filament_snapshot"]["saved_identity_keys"]
    identity.update(filament_type=["PLA"], filament_notes=["note"])
    palette = [{"material_type": kind, "colour": "#%06X" % k} for k, kind in enumerate(["PLA", "PETG"] * 4)]
    [record] = compose(crafted_data, tree, request(source_materials=palette))
    project = record["result"]["project_settings"]
    assert project["filament_type"] == ["PLA"] * 8
    assert project["filament_notes"] == ["note"] * 8
