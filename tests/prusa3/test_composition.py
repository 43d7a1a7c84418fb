import copy
import json

import pytest

import zorvik_metadata as zm

from .native_projects import edited
from .native_projects import mk4s_container as exported_container

TARGET = {"slicer_id": "PrusaSlicer", "application_version": "3.0.0-alpha12"}


def mk4s_container():
    """The exported MK4S container with every print setting the flat view reads."""
    def edit(c):
        c["configuration"]["print_settings"]["wipe_tower_extra_spacing"] = 100
        c["configuration"]["printer_settings"]["single_extruder_multi_material"] = False
        c["configuration"]["filament_settings"].update(
            filament_minimal_purge_on_wipe_tower=[15], filament_multitool_ramming=[False],
            filament_multitool_ramming_volume=[10])
    return edited(exported_container(), edit)


def compose(project, **members):
    return zm.compose_project_settings(project, {**TARGET, **members})


def refused(project, request_members, message):
    with pytest.raises(ValueError) as error:
        compose(project, **request_members)
    assert str(error.value) == message


def two_tool_container():
    """Two tools with equal features and two materials, so slots can be swapped."""
    def edit(c):
        hw = c["preset"]["hw_config"]
        hw.update(model="XL", tool_count=2)
        hw["tools"]["1"] = {"features": {"nozzle_diameter": 0.4}, "slicer_material": "petg-1"}
        hw["tools"]["0"]["slicer_material"] = "pla-0"
        c["preset"]["materials"].append({"name": "Prusament PETG", "id": "prusament-petg"})
        c["configuration"]["filament_settings"] = {
            "temperature": [215, 240], "filament_type": ["PLA", "PETG"], "filament_colour": ["#FF8000", "#000000"],
            "filament_minimal_purge_on_wipe_tower": [15, 15], "filament_multitool_ramming": [False, False],
            "filament_multitool_ramming_volume": [10, 10]}
        c["configuration"]["project_settings"] = {"extruder_colour": ["#FF8000", "#000000"],
                                                  "wiping_volumes_matrix": [0, 70, 70, 0]}
    return edited(mk4s_container(), edit)


def test_composes_the_native_project_with_its_hardware():
    result = compose(mk4s_container(), layer_height=0.15, process_settings={"wall_loops": 3},
                     project_preset_name="My print", source_profile="x", consumer_type="y")
    project = result["project_settings"]
    container = project["config_containers"][0]
    assert container["configuration"]["print_settings"]["layer_height"] == 0.15
    assert container["configuration"]["print_settings"]["perimeters"] == 3
    assert container["preset"]["print"]["name"] == "My print"
    assert result["slot_projection"] == {"output_slot_count": 1, "source_to_output": [0]}
    assert result["metadata_defaults"] == {"geometry_layout": "core", "identify_id": 1, "plate_summary": False,
                                           "plate_value": "satin", "sidecar_bed_value": "satin"}
    assert result["wipe_tower_dialect"] == {"project_format": "prusa3"}
    assert result["build_item_properties"] == {}
    assert result["effective_settings"]["layer_height"] == 0.15
    assert [bed["wipe_tower"] for bed in container["beds"]] == [None]


@pytest.mark.parametrize("members, message", [
    ({"material_uid": "material:pla"}, "use a native material config or per-slot native_settings for Prusa 3"),
    ({"machine_uid": "prusa:core-one"}, "selected machine differs from source hardware"),
    ({"nozzle_uid": "nozzle:0.6mm"}, "selected nozzle differs from source hardware"),
    ({"material_mode": "target_native_preset"}, "Prusa 3 requires preserve_template material mode"),
    ({"hardware_mode": "target_binding"}, "Prusa 3 requires preserved native hardware"),
    ({"filament_slot_mode": "compact"},
     "Prusa 3 preserves native hardware slot capacity; slot compaction is not supported"),
    ({"filament_multi_colour": ["#FF8000"]}, "Prusa 3 multi-colour filament metadata is not supported"),
    ({"preserve_source_material_settings": "true"},
     "Prusa 3 preserves native material settings; replace them through explicit native_settings"),
    ({"build_plate_uid": "prusa-sheet:textured"},
     "sheet selection differs from native config; export the selected sheet's config"),
    ({"native_print_profile_name": "0.15mm SPEED @MK4S 0.4"},
     "process preset differs from native configuration; select it in PrusaSlicer and export with --save"),
    ({"raft_layers": 2}, "unsupported process override 'raft_layers' [sdk_not_supported]"),
    # Request fields of the other targets' roads name no PrusaSlicer setting.
    ({"default_filament_source_slot": 0}, "unsupported process override 'default_filament_source_slot' [sdk_not_supported]"),
    ({"disable_cut_retraction": True}, "unsupported process override 'disable_cut_retraction' [sdk_not_supported]"),
    ({"merge_default_project": True}, "unsupported process override 'merge_default_project' [sdk_not_supported]"),
    ({"wipe_tower_positions": []}, "unsupported process override 'wipe_tower_positions' [sdk_not_supported]"),
    ({"perimeters": 2.5}, "process field 'perimeters': PrusaSlicer 3: integer override is fractional"),
    ({"layer_height": 0.15, "process_settings": {"layer_height": 0.1}},
     "conflicting aliases for native field 'layer_height'"),
    ({"merge_sources": [{"source_id": "a", "slots": []}], "source_materials": [{"material_type": "PLA"}]},
     "merge_sources cannot be combined with source_materials; give each merged slot's identity in merge_sources"),
])
def test_refuses_what_the_native_configuration_cannot_take(members, message):
    refused(mk4s_container(), members, "PrusaSlicer 3: " + message)


@pytest.mark.parametrize("members", [
    {"hardware_mode": "auto", "filament_slot_mode": "preserve", "material_mode": "preserve_template"},
    {"machine_uid": "", "nozzle_uid": ""},
    {"machine_uid": "prusa:mk4s", "nozzle_uid": "nozzle:0.4mm", "build_plate_uid": "prusa-sheet:satin"},
    {"filament_multi_colour": []},
    {"filament_colour": ["#00ff00"], "filament_multi_colour": ["#00ff00"]},
    {"preserve_source_material_settings": True},
])
def test_accepts_what_keeps_the_native_hardware(members):
    assert compose(mk4s_container(), **members)["slot_projection"]["output_slot_count"] == 1


# Bytes written escaped at every place of an eight-byte run, several in one run, long runs of
# plain text around them, and text beyond ASCII, which the library writes.
G_CODE_TEXTS = ["\"", "\\", "1234567\n", "12345678\t9", "\x01\x1f\x7f", "x" * 15 + "\"" + "y" * 15,
                "\n" * 9, "G1 X10 Y\"2\"\r\nM104 \\ S[temp]\b\f" * 40, "é; M117 \u20ac\n" * 5]


@pytest.mark.parametrize("text", G_CODE_TEXTS)
def test_the_result_text_writes_project_texts_as_the_library_writes_them(text):
    project = edited(mk4s_container(), lambda c: c["configuration"]["printer_settings"].update(start_gcode=text))
    answer = json.loads(zm.compose_project_settings(json.dumps(project), json.dumps(TARGET)))
    assert '"start_gcode":' + json.dumps(text, ensure_ascii=False) in answer["project_settings_json"]


@pytest.mark.parametrize("hw_edit, uid", [
    ({"model": "Core One"}, "prusa:core-one"),
    ({"model": "MK3.5"}, "prusa:mk3-5"),
    ({"model": " MK4"}, "prusa:-mk4"),
    ({"model": "MK4-"}, "prusa:mk4"),
    ({"tools": {"0": {"features": {"nozzle_diameter": 0.4},
                      "feeder": {"model": "MMU_3", "slot_count": 1}}}}, "prusa:mk4s-mmu-3"),
])
def test_machine_identity_of_the_native_hardware(hw_edit, uid):
    project = edited(mk4s_container(), lambda c: c["preset"]["hw_config"].update(hw_edit))
    compose(project, machine_uid=uid)
    refused(project, {"machine_uid": uid + "x"}, "PrusaSlicer 3: selected machine differs from source hardware")


def test_machine_identity_counts_the_tools():
    project = two_tool_container()
    compose(project, machine_uid="prusa:xl-2t", nozzle_uid="nozzle:0.4mm")
    project["preset"]["hw_config"]["tools"]["1"]["features"]["nozzle_diameter"] = 0.6
    refused(project, {"nozzle_uid": "nozzle:0.4mm"}, "PrusaSlicer 3: selected nozzle differs from source hardware")


def test_a_slot_swap_moves_every_per_slot_member():
    result = compose(two_tool_container(), filament_source_slots=[1, 0],
                     source_materials=[{"material_type": "PETG"}, {"material_type": "PLA", "colour": "#123456"}])
    container = result["project_settings"]["config_containers"][0]
    assert [m["name"] for m in container["preset"]["materials"]] == ["Prusament PETG", "Prusament PLA"]
    filament = container["configuration"]["filament_settings"]
    assert (filament["temperature"], filament["filament_type"], filament["filament_colour"]) == (
        [240, 215], ["PETG", "PLA"], ["#000000", "#123456"])
    assert container["configuration"]["project_settings"]["extruder_colour"] == ["#000000", "#123456"]
    tools = container["preset"]["hw_config"]["tools"]
    assert (tools["0"]["slicer_material"], tools["1"]["slicer_material"]) == ("petg-1", "pla-0")


# Each slot takes its native slot's preset, values, colour and tool spool.
PLA_SLOT = ("Prusament PLA", 215, "#FF8000", "pla-0")
PETG_SLOT = ("Prusament PETG", 240, "#000000", "petg-1")


@pytest.mark.parametrize("palette, slots", [
    ([{"material_type": "PETG"}], [PETG_SLOT, PETG_SLOT]),
    ([{"material_type": "PETG"}, {"material_type": "PLA"}], [PETG_SLOT, PLA_SLOT]),
    ([{"material_type": "PLA"}, {"material_type": "PLA+"}], [PLA_SLOT, PLA_SLOT]),
    ([{"material_type": "PLA"}, {"native_filament_profile_name": "Prusament PLA"}], [PLA_SLOT, PLA_SLOT]),
    # A slot its own native preset serves stays; so does one naming a preset the project does not load.
    ([{"material_type": "PLA"}, {"native_filament_profile_name": "Other"}], [PLA_SLOT, PETG_SLOT]),
])
def test_a_palette_without_a_map_takes_the_slots_of_its_materials(palette, slots):
    container = compose(two_tool_container(), source_materials=palette)["project_settings"]["config_containers"][0]
    filament = container["configuration"]["filament_settings"]
    tools = container["preset"]["hw_config"]["tools"]
    assert list(zip([m["name"] for m in container["preset"]["materials"]], filament["temperature"],
                    filament["filament_colour"], [tools["0"]["slicer_material"], tools["1"]["slicer_material"]])) == slots


@pytest.mark.parametrize("members, message", [
    ({"source_materials": {}}, "material palette and colours must be arrays"),
    ({"source_materials": [{}, {}], "filament_colour": ["#000000"]},
     "material palette and colour arrays differ in length"),
    ({"filament_colour": ["#000000"] * 3},
     "selected materials exceed this hardware's native material slots; select an MMU/multi-tool configuration"),
    ({"filament_colour": ["#000000"] * 2, "filament_source_slots": [0]},
     "source slot mapping must match requested material count"),
    ({"filament_colour": ["#000000"], "filament_source_slots": [-1]},
     "source material slot must be a nonnegative integer"),
    ({"filament_colour": ["#000000"], "filament_source_slots": [1.0]},
     "source material slot must be a nonnegative integer"),
    ({"filament_colour": ["#000000"], "filament_source_slots": [2]}, "source material slot is out of range"),
    ({"source_materials": ["PLA"]}, "each source material must be an object"),
    ({"source_materials": [{"material_type": "ABS"}]}, "material type differs from native preset in slot 0: "
     "requested 'ABS', native 'PLA'; provide a config exported with that material"),
    ({"source_materials": [{}, {"material_type": "ASA"}]}, "material type differs from native preset in slot 1: "
     "requested 'ASA', native 'PETG'; provide a config exported with that material"),
    # Carbon-fibre PETG is one preset, which this project does not load; plain PETG does not stand in.
    ({"source_materials": [{"material_type": "PETG-CF"}]}, "material type differs from native preset in slot 0: "
     "requested 'PETG-CF', native 'PLA'; provide a config exported with that material"),
    ({"source_materials": [{"material_type": "PLA"}, {}], "filament_source_slots": [1, 0]},
     "material type differs from native preset in slot 0: requested 'PLA', native 'PETG'; provide a config exported "
     "with that material"),
    ({"source_materials": [{"native_settings": []}]}, "per-slot native_settings must be an object"),
    ({"source_materials": [{"colour": "#000000", "native_settings": {"filament_colour": "#111111"}}]},
     "conflicting native filament_colour and palette colour"),
    ({"source_materials": [{"native_settings": {"filament_type": "PETG"}}]}, "material type override differs from "
     "native preset in slot 0: requested 'PETG', native 'PLA'; use an exported native config"),
    ({"source_materials": [{"native_settings": {"filament_type": ["P" * 300]}}]}, "material type override differs "
     "from native preset in slot 0: requested '[\"" + "P" * 198 + "...', native 'PLA'; use an exported native config"),
    ({"source_materials": [{"native_settings": {"x" * 300: 1}}]}, "unsupported material override '" + "x" * 200 + "...'"),
    ({"source_materials": [{"native_settings": {"retract_length": 1}}]}, "unsupported material override 'retract_length'"),
    ({"filament_colour": ["#FF800"]}, "material colour must be #RRGGBB"),
    ({"filament_colour": ["#GG8000"]}, "material colour contains non-hex digits"),
    ({"source_slot_colours": {"-1": "#000000"}}, "source colour slot must be a nonnegative integer"),
    ({"source_slot_colours": {"2": "#000000"}}, "source colour slot is out of range"),
    ({"source_slot_colours": {"1": "black"}}, "source colour must be #RRGGBB"),
])
def test_refused_material_selections(members, message):
    refused(two_tool_container(), members, "PrusaSlicer 3: " + message)


@pytest.mark.parametrize("material_type, kind", [(5, "number"), (["PLA"], "array"), ({"PLA": 1}, "object")])
def test_a_material_type_that_is_no_text_is_refused(material_type, kind):
    refused(two_tool_container(), {"source_materials": [{"material_type": material_type}]},
            "[json.exception.type_error.302] type must be string, but is " + kind)


def test_material_overrides_aliases_and_slot_colours():
    result = compose(two_tool_container(), source_materials=[{"material_type": "PLA+", "native_settings": {
        "temperature": "220"}}], source_slot_colours={" 1": "#abcdef", "0": "#000000"})
    container = result["project_settings"]["config_containers"][0]
    assert container["configuration"]["filament_settings"]["temperature"] == [220, 240]
    # Slot 0 is requested (its colour stays native); slot 1 takes the listed colour.
    assert container["configuration"]["project_settings"]["extruder_colour"] == ["#FF8000", "#abcdef"]
    with pytest.raises(ValueError, match="^\\[json.exception.parse_error"):
        compose(two_tool_container(), source_slot_colours={"x": "#000000"})


def test_wipe_tower_request_places_the_tower_on_the_first_plate():
    result = compose(mk4s_container(), enable_prime_tower="1", prime_tower_width="45", wipe_tower_x=120)
    container = result["project_settings"]["config_containers"][0]
    assert container["configuration"]["print_settings"]["wipe_tower"] is True
    assert container["configuration"]["print_settings"]["wipe_tower_width"] == 45.0
    assert container["beds"][0]["wipe_tower"] == {"rotation_angle": 0.0, "x": 120.0, "y": 15.0}


def merge_slot(slot_id, index, colour, name="PLA"):
    return {"source_slot_id": slot_id, "source_slot_index": index, "slot_name": name,
            "material_id": name.lower(), "preview_color": colour}


def test_merges_two_native_sources_into_one_palette():
    base = two_tool_container()
    other = edited(base, lambda c: c["configuration"]["project_settings"].update(
        extruder_colour=["#111111", "#222222"], wiping_volumes_matrix=[0, 90, 80, 0]))
    sources = [
        {"source_id": "a", "slots": [merge_slot(4, 1, "#000000", "PETG"), merge_slot(9, 0, "#FF8000")]},
        {"source_id": "b", "project_settings": other, "slots": [merge_slot(9, 0, "#FF8000")]},
    ]
    result = compose(base, merge_sources=sources)
    assert result["merged_slots"] == [
        {"material_id": "petg", "preview_color": "#000000", "slot_id": 4, "slot_name": "PETG"},
        {"material_id": "pla", "preview_color": "#FF8000", "slot_id": 9, "slot_name": "PLA"}]
    assert result["source_slot_mappings"] == [
        {"slots": [{"output_slot_id": 4, "output_slot_index": 0, "source_slot_id": 4, "source_slot_index": 1},
                   {"output_slot_id": 9, "output_slot_index": 1, "source_slot_id": 9, "source_slot_index": 0}],
         "source_id": "a"},
        {"slots": [{"output_slot_id": 9, "output_slot_index": 1, "source_slot_id": 9, "source_slot_index": 0}],
         "source_id": "b"}]
    container = result["project_settings"]["config_containers"][0]
    assert [m["name"] for m in container["preset"]["materials"]] == ["Prusament PETG", "Prusament PLA"]
    assert container["configuration"]["filament_settings"]["temperature"] == [240, 215]
    assert container["configuration"]["project_settings"]["extruder_colour"] == ["#000000", "#FF8000"]
    assert container["configuration"]["project_settings"]["wiping_volumes_matrix"] == [0, 70, 70, 0]
    assert container["preset"]["hw_config"]["tools"]["0"]["slicer_material"] == "petg-1"

    conflicting = edited(other, lambda c: c["configuration"]["project_settings"].update(
        wiping_volumes_matrix=[5, 90, 80, 0]))
    refused(base, {"merge_sources": [sources[0], {**sources[1], "project_settings": conflicting}]},
            "PrusaSlicer 3: merged wiping transition has conflicting native values")
    refused(base, {"merge_sources": [{"source_id": "a", "slots": [merge_slot(4, 1, "#000000", "PETG")]},
                                     {"source_id": "b", "project_settings": other, "slots": [merge_slot(9, 0, "#FF8000")]}]},
            "PrusaSlicer 3: merged material transition has no source value; provide a source with the complete palette")


def test_merge_keeps_a_project_without_wiping_matrix_without_one():
    base = edited(two_tool_container(), lambda c: c["configuration"]["project_settings"].pop("wiping_volumes_matrix"))
    result = compose(base, merge_sources=[{"source_id": "a", "slots": [merge_slot(0, 0, "#FF8000")]}])
    assert "wiping_volumes_matrix" not in result["project_settings"]["config_containers"][0]["configuration"][
        "project_settings"]
    other = copy.deepcopy(base)
    refused(two_tool_container(), {"merge_sources": [{"source_id": "a", "slots": [merge_slot(0, 0, "#FF8000")]},
                                                     {"source_id": "b", "project_settings": other,
                                                      "slots": [merge_slot(1, 1, "#000000", "PETG")]}]},
            "PrusaSlicer 3: native wiping matrix has an inconsistent shape")


@pytest.mark.parametrize("sources, message", [
    ([], "merge_sources must be a nonempty array"),
    ([{"source_id": "a", "project_settings": {}, "slots": []}],
     "first merge source uses the base project; later sources require project_settings"),
    ([{"source_id": "", "slots": [merge_slot(0, 0, "#FF8000")]}], "merge source IDs must be nonempty and unique"),
    ([{"source_id": "a", "slots": []}], "each merge source requires material slots"),
    ([{"source_id": "a", "slots": [merge_slot(0, 0, "#FF8000"), merge_slot(0, 1, "#000000")]}],
     "duplicate source slot mapping"),
    ([{"source_id": "a", "slots": [merge_slot(0, 2, "#FF8000")]}],
     "source material index exceeds native hardware capacity"),
    ([{"source_id": "a", "slots": [merge_slot(1.0, 0, "#FF8000")]}], "slot index must be a nonnegative integer"),
    ([{"source_id": "a", "slots": [merge_slot(0, 0, "#FF8000"), merge_slot(1, 1, "#000000"),
                                   merge_slot(2, 0, "#FF0000")]}], "duplicate source slot mapping"),
    # Capacity holds at the first source past it, before later sources are read.
    ([{"source_id": "a", "slots": [merge_slot(0, 0, "#FF8000"), merge_slot(1, 1, "#000000", "PETG")]},
      {"source_id": "b", "project_settings": two_tool_container(), "slots": [merge_slot(2, 0, "#FF8000")]},
      {"source_id": "c", "slots": []}], "merged materials exceed native hardware capacity"),
])
def test_refused_merges(sources, message):
    refused(two_tool_container(), {"merge_sources": sources}, "PrusaSlicer 3: " + message)


def test_merge_refuses_sources_that_disagree():
    base = two_tool_container()
    printer = edited(base, lambda c: c["configuration"]["printer_settings"].update(max_print_height=300))
    setting = edited(base, lambda c: c["configuration"]["project_settings"].update(other=1))
    tuned = edited(base, lambda c: c["configuration"]["filament_settings"].update(temperature=[230, 240]))
    for other, message in [
        (printer, "merged sources have different physical hardware or printer settings"),
        (setting, "merged sources have different project-wide settings"),
        (tuned, "merged material slot has conflicting identity or native tuning: 0"),
    ]:
        refused(base, {"merge_sources": [
            {"source_id": "a", "slots": [merge_slot(0, 0, "#FF8000")]},
            {"source_id": "b", "project_settings": other, "slots": [merge_slot(0, 0, "#FF8000")]}]},
            "PrusaSlicer 3: " + message)


def packaged_machines():
    return list(dict.fromkeys((s["machine_uid"], s["nozzle_uid"]) for s in zm.list_machines("PrusaSlicer")["sources"]))


@pytest.mark.parametrize("machine_uid, nozzle_uid", packaged_machines())
def test_every_packaged_machine_composes_from_the_catalog(machine_uid, nozzle_uid):
    request = {**TARGET, "project_source": "zorvik_native", "machine_uid": machine_uid, "nozzle_uid": nozzle_uid}
    plain = zm.compose_project_settings(request)
    source = [s for s in zm.list_machines("PrusaSlicer")["sources"] if s["machine_uid"] == machine_uid][0]
    assert plain["process_source"] == {"source_application_version": "3.0.0-alpha12", "source_slicer_id": "PrusaSlicer",
                                       "source_profile_name": source["default_print_profile_name"]}
    assert plain["material_source"]["source_profile_names"] == source["default_filament_profile_names"]
    coloured = zm.compose_project_settings({**request, "source_materials": [
        {"material_type": "PLA", "colour": "#00AA00"}]})
    assert coloured["effective_settings"]["filament_colour"][0] == "#00AA00"
    resolution = zm.resolve_project_materials({**request, "source_materials": [{"material_type": "PLA"}]})
    sheet = "prusa-sheet:" + plain["effective_settings"]["curr_bed_type"]
    assert (resolution["ready"], resolution["build_plate_uid"]) == (True, sheet)
    with pytest.raises(ValueError, match="^PrusaSlicer 3: unsupported built-in source mode$"):
        zm.compose_project_settings({**request, "project_source": "native"})
    with pytest.raises(zm.ProjectValidationError) as error:
        zm.compose_project_settings({**request, "source_materials": [
            {"material_type": "PLA", "native_filament_profile_name": "Nope"}]})
    assert error.value.detail["ready"] is False


def test_the_builtin_road_reads_the_process_contract_for_overrides_and_merges():
    request = {**TARGET, "project_source": "zorvik_native", "machine_uid": "prusa:mk4s", "nozzle_uid": "nozzle:0.4mm"}
    effective = zm.compose_project_settings({**request, "layer_height": 0.15})["effective_settings"]
    assert (effective["layer_height"], effective["perimeters"]) == (0.15, 2)
    effective = zm.compose_project_settings({**request, "process_settings": {"wall_loops": 3}})["effective_settings"]
    assert (effective["layer_height"], effective["perimeters"]) == (0.2, 3)
    message = r"^PrusaSlicer 3: unsupported process override 'raft_layers' \[sdk_not_supported\]$"
    with pytest.raises(ValueError, match=message):
        zm.compose_project_settings({**request, "raft_layers": 2})
    other = zm.compose_project_settings(request)["project_settings"]
    other["config_containers"][0]["configuration"]["print_settings"]["travel_speed"] = 150
    sources = [{"source_id": "a", "slots": [merge_slot(0, 0, "#FF8000")]},
               {"source_id": "b", "project_settings": other, "slots": [merge_slot(0, 0, "#FF8000")]}]
    with pytest.raises(ValueError, match="^PrusaSlicer 3: merged process difference is project-wide: travel_speed$"):
        zm.compose_project_settings({**request, "merge_sources": sources})


CF = "Prusament PETG Carbon Fiber"


@pytest.mark.parametrize("machine_uid, slot, preset, temperatures", [
    ("prusa:mk4s", {"material_type": "PETG"}, "Prusament PETG", [250, 90]),
    ("prusa:mk4s", {"material_type": "ABS"}, "Prusa ABS", [255, 110]),
    ("prusa:mk4s", {"material_type": "ABS", "native_filament_profile_name": "Generic ABS"}, "Generic ABS", [260, 110]),
    # PrusaSlicer types flexible filaments FLEX; a TPU palette slot takes them.
    ("prusa:mk4s", {"material_type": "TPU"}, "Prusament TPU 95A", [230, 65]),
    ("prusa:mk4s", {"material_type": "PETG", "native_filament_profile_name": CF}, CF, [265, 90]),
    # Carbon-fibre PETG, which PrusaSlicer types PETG, is that one preset.
    ("prusa:mk4s", {"material_type": "PETG-CF"}, CF, [265, 90]),
    ("prusa:coreone", {"material_type": "PETG-CF"}, CF, [265, 85]),
    ("prusa:coreone", {"material_type": "ASA"}, "Prusament ASA", [260, 110]),
    ("prusa:coreone", {"material_type": "PETG", "native_filament_profile_name": CF}, CF, [265, 85]),
    ("prusa:coreone", {"material_type": "PLA"}, "Prusament PLA", [225, 60]),
])
def test_single_tool_printers_load_the_preset_a_palette_asks_for(machine_uid, slot, preset, temperatures):
    request = {**TARGET, "project_source": "zorvik_native", "machine_uid": machine_uid, "nozzle_uid": "nozzle:0.4mm",
               "source_materials": [{**slot, "colour": "#123456"}]}
    resolution = zm.resolve_project_materials(request)
    assert (resolution["ready"], resolution["materials"][0]["selected_profile_name"]) == (True, preset)
    result = zm.compose_project_settings(request)
    effective = result["effective_settings"]
    assert (effective["filament_settings_id"], effective["filament_colour"]) == ([preset], ["#123456"])
    filament = result["project_settings"]["config_containers"][0]["configuration"]["filament_settings"]
    assert [filament["temperature"], filament["bed_temperature"]] == [[temperatures[0]], [temperatures[1]]]
    assert result["material_source"]["source_profile_names"] == [preset]


def test_material_identities_are_resolved_through_the_target_bindings():
    request = {**TARGET, "project_source": "zorvik_native", "machine_uid": "prusa:mk4s", "nozzle_uid": "nozzle:0.4mm",
               "source_materials": [{"material_type": "PLA"}], "material_uid": "material:pla"}
    assert zm.resolve_project_materials(request)["materials"][0]["selected_profile_name"] == "Prusament PLA"
    with pytest.raises(ValueError, match="^PrusaSlicer 3: use a native material config or per-slot native_settings "
                                         "for Prusa 3$"):
        zm.compose_project_settings(request)
    with pytest.raises(ValueError, match="^target has no exact native material binding for 'material:nope'$"):
        zm.resolve_project_materials({**request, "material_uid": "material:nope"})


def packaged_prusa_target():
    import json
    from pathlib import Path

    data = Path(zm.__file__).resolve().parent / "zorvik_metadata_data" / "translations" / "targets"
    for path in data.glob("*.json"):
        document = json.loads(path.read_text(encoding="utf-8"))
        if document.get("project_format") == "prusa3":
            return document
    raise AssertionError("no packaged PrusaSlicer 3 target")


def test_aliases_never_chain(crafted_data):
    target = packaged_prusa_target()
    # perimeters is a field and also names another field: the override still lands on perimeters.
    target["process_settings_contract"]["aliases"].update(wall_loops="perimeters", perimeters="top_solid_layers")
    [record] = crafted_data({"translations/targets/prusa.json": target},
                            [("compose_project_settings", mk4s_container(), {**TARGET, "wall_loops": 4})])
    settings = record["result"]["project_settings"]["config_containers"][0]["configuration"]["print_settings"]
    assert settings["perimeters"] == 4 and "top_solid_layers" not in settings


def test_slot_ids_beyond_the_signed_range_are_kept():
    big = 2 ** 63 + 5
    result = compose(two_tool_container(), merge_sources=[{"source_id": "a", "slots": [
        merge_slot(big, 0, "#FF8000"), merge_slot(big + 1, 1, "#000000", "PETG")]}])
    assert [slot["slot_id"] for slot in result["merged_slots"]] == [big, big + 1]
