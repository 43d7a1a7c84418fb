import json
import math

import pytest
import zorvik_metadata as zm
from data_harness import call

from conftest import layout, request

# What an empty project reads as against a target that only names its slicer.
EMPTY_LAYOUT = {
    "printer_model": None, "printer_settings_id": None, "bed_type": None,
    "printable_area": [], "bed_exclusions": [], "extruder_printable_areas": [],
    "nozzle_diameters": [0.0], "extruder_count": 1, "layer_height": 0.08, "initial_layer_height": None,
    "min_layer_height": None, "max_layer_height": None, "model_brim": 0.0,
    "tower_x": 15.0, "tower_y": 220.0, "tower_width": 35.0, "tower_rotation": 0.0,
    "tower_brim_width": 0.0, "tower_brim_auto": False, "purge_volume": 45.0, "filament_change_volume": 0.0,
    "tower_infill_spacing_ratio": 1.0, "tower_cyclic_toolchanges": False, "uses_rib_wall": False,
    "tower_wall_types": [], "tower_rib_width": 0.0, "tower_extra_rib_length": 0.0, "tower_square_rib_body": None,
    "tower_preview_x_guard_enabled": False, "tower_preview_x_guard_margin": 0.0,
}


def bare_target(slicer_id, **dialect):
    target = {"target_contract": {"slicer_id": slicer_id, "application_version": "1"}}
    if dialect:
        target["package_dialect"] = dialect
    return target


def test_reads_a_saved_bambu_project():
    project = {
        "printer_model": "Bambu Lab P1S", "printer_settings_id": "Bambu Lab P1S 0.4 nozzle",
        "curr_bed_type": "Textured PEI Plate", "printable_area": ["0x0", "256x0", "256x256", "0x256"],
        "bed_exclude_area": ["0x0", "18x0", "18x28", "0x28"], "nozzle_diameter": ["0.4"],
        "layer_height": "0.2", "initial_layer_print_height": "0.2", "min_layer_height": ["0.08"],
        "max_layer_height": ["0.28"], "brim_type": "auto_brim", "brim_width": "5", "prime_tower_width": "35",
        "prime_volume": "45", "prime_tower_brim_width": "3", "wipe_tower_x": ["165"], "wipe_tower_y": ["216.5"],
        "wipe_tower_rotation_angle": "0", "filament_prime_volume": ["30", "50"],
        "filament_change_length": ["10"], "filament_diameter": ["1.75", "1.75"],
        "flush_volumes_vector": ["140", "140"],
    }
    assert layout(project, "BambuStudio") == {
        **EMPTY_LAYOUT,
        "printer_model": "Bambu Lab P1S", "printer_settings_id": "Bambu Lab P1S 0.4 nozzle",
        "bed_type": "Textured PEI Plate", "printable_area": [[0.0, 0.0], [256.0, 0.0], [256.0, 256.0], [0.0, 256.0]],
        "bed_exclusions": [[[0.0, 0.0], [18.0, 0.0], [18.0, 28.0], [0.0, 28.0]]],
        "nozzle_diameters": [0.4], "layer_height": 0.2, "initial_layer_height": 0.2,
        "min_layer_height": 0.08, "max_layer_height": 0.28, "model_brim": 5.0,
        "tower_x": 165.0, "tower_y": 216.5, "tower_brim_width": 3.0, "purge_volume": 50.0,
        "filament_change_volume": math.pi * 10 * 1.75 * 1.75 * 0.25,
        # The target's native defaults fill the rib wall, its width and the infill gap (150%).
        "tower_infill_spacing_ratio": 1.5, "uses_rib_wall": True, "tower_wall_types": ["rectangle", "rib"],
        "tower_rib_width": 8.0, "tower_square_rib_body": True,
        "tower_preview_x_guard_enabled": True, "tower_preview_x_guard_margin": 6.0,
    }


@pytest.mark.parametrize("value, expected", [
    ("0.005", 0.01), (["0.2", "0.3"], 0.2), ("0.2mm", 0.08), (" 0.3\t", 0.3), ("1e-1", 0.1), (True, 1.0),
    (0.12, 0.12), ([], 0.08), ({"v": 1}, 0.08), ("", 0.08), ("1e999", 0.08),
    # Texts read as the C library reads numbers, whatever the process locale.
    ("0x1.8p1", 3.0), ("+-1", 0.08), ("--1", 0.08), ("1e-320", 0.08), ("\v0.5", 0.5), ("0.5\v", 0.08),
    ("0,5", 0.08), ("nan", 0.08), ("1.", 1.0), (".5", 0.5), ("1e", 0.08),
])
def test_reads_loosely_typed_layer_heights(value, expected):
    assert layout({"layer_height": value})["layer_height"] == expected


@pytest.mark.parametrize("minimum, maximum, expected", [
    (["0.08", "0.12"], ["0.28", "0", "0.3"], (0.12, 0.28)),
    ([], ["abc"], (None, None)),
    ("0.1", "inf", (0.1, None)),
    (None, [-1, "0.2"], (None, 0.2)),
])
def test_layer_limits_are_the_range_every_extruder_allows(minimum, maximum, expected):
    result = layout({"min_layer_height": minimum, "max_layer_height": maximum})
    assert (result["min_layer_height"], result["max_layer_height"]) == expected


@pytest.mark.parametrize("value, diameters, count", [
    (["0.4", "0.6"], [0.4, 0.6], 2), ("0.4", [0.4], 1), ([], [], 1), (["0.4", "x"], [0.4, 0.0], 2),
])
def test_nozzles(value, diameters, count):
    result = layout({"nozzle_diameter": value})
    assert (result["nozzle_diameters"], result["extruder_count"]) == (diameters, count)


@pytest.mark.parametrize("slicer_id, project, volume", [
    ("BambuStudio", {"filament_prime_volume": ["30", "50"]}, 50.0),
    ("BambuStudio", {"filament_prime_volume": ["30"]}, 45.0),
    ("BambuStudio", {"prime_volume": "20"}, 20.0),
    ("OrcaSlicer", {"prime_volume": "0", "filament_prime_volume": ["30"]}, 30.0),
    ("OrcaSlicer", {"prime_volume": "12", "filament_prime_volume": ["30"]}, 12.0),
    ("OrcaSlicer", {"flush_volumes_vector": ["140", "160"]}, 160.0),
    ("OrcaSlicer", {"flush_volumes_vector": ["0"]}, 45.0),
])
def test_purge_volume(slicer_id, project, volume):
    assert layout(project, slicer_id)["purge_volume"] == volume


@pytest.mark.parametrize("project, volume", [
    ({"filament_diameter": ["0"], "filament_change_length": ["10"]}, math.pi * 10 * 1.75 * 1.75 * 0.25),
    ({"filament_diameter": ["2.85", "1.75"], "filament_change_length": ["4", "8"]}, math.pi * 8 * 2.85 * 2.85 * 0.25),
    ({"filament_diameter": []}, 0.0),
])
def test_filament_change_volume(project, volume):
    assert layout(project)["filament_change_volume"] == volume


@pytest.mark.parametrize("brim_type, brim_width, brim", [
    (" No_Brim ", "5", 0.0), ("none", "5", 0.0), (0, "5", 0.0), ("outer_only", "5", 5.0),
    ("auto_brim", "-2", 0.0), (None, "abc", 0.0),
])
def test_model_brim(brim_type, brim_width, brim):
    assert layout({"brim_type": brim_type, "brim_width": brim_width})["model_brim"] == brim


def test_a_negative_tower_brim_means_automatic():
    result = layout({"prime_tower_brim_width": "-1"})
    assert (result["tower_brim_width"], result["tower_brim_auto"]) == (-1.0, True)


@pytest.mark.parametrize("gap, ratio", [
    ("150%", 1.5), ("15", 0.15), ("5", 5.0), ("0%", 0.01), ("%", 0.01), ([" 80% "], 0.8), (2, 2.0),
    (None, 1.5),  # missing: the target's native default 150% is filled in
])
def test_tower_infill_spacing(gap, ratio):
    project = {} if gap is None else {"prime_tower_infill_gap": gap}
    assert layout(project, "BambuStudio")["tower_infill_spacing_ratio"] == ratio


@pytest.mark.parametrize("slicer_id, project, rib", [
    ("BambuStudio", {"prime_tower_rib_wall": "1"}, True),
    ("BambuStudio", {"prime_tower_rib_wall": "0"}, False),
    ("BambuStudio", {"prime_tower_rib_wall": "true"}, False),  # the dialect's rib value is "1"
    ("OrcaSlicer", {"wipe_tower_wall_type": "Rib"}, True),
    ("OrcaSlicer", {"wipe_tower_wall_type": " rib"}, False),
    ("OrcaSlicer", {}, False),  # native default "rectangle"
])
def test_rib_wall_through_the_dialect(slicer_id, project, rib):
    result = layout(project, slicer_id)
    assert result["uses_rib_wall"] is rib
    if slicer_id == "BambuStudio":
        assert result["tower_square_rib_body"] is rib
    else:
        assert result["tower_square_rib_body"] is None


def test_tower_values_and_dialect_flags():
    result = layout({"wipe_tower_x": "12.5", "wipe_tower_y": [], "prime_tower_width": "1.5",
                     "wipe_tower_rotation_angle": ["90"], "wipe_tower_rib_width": "-3",
                     "wipe_tower_extra_rib_length": "-2"}, "SnapmakerOrca")
    assert {k: result[k] for k in ("tower_x", "tower_y", "tower_width", "tower_rotation", "tower_rib_width",
                                   "tower_extra_rib_length", "tower_cyclic_toolchanges", "tower_wall_types")} == {
        "tower_x": 12.5, "tower_y": 220.0, "tower_width": 2.0, "tower_rotation": 90.0, "tower_rib_width": 0.0,
        "tower_extra_rib_length": -2.0, "tower_cyclic_toolchanges": True, "tower_wall_types": ["rectangle", "rib"]}


def test_copies_identity_values_as_stored():
    result = layout({"printer_model": ["A", 1], "printer_settings_id": 7, "curr_bed_type": {"x": None}})
    assert (result["printer_model"], result["printer_settings_id"], result["bed_type"]) == (["A", 1], 7, {"x": None})


def test_refuses_unreadable_projects():
    with pytest.raises(RuntimeError, match=r"^project settings is invalid JSON: \[json\.exception\.parse_error\.101\]"):
        layout("{")
    # Filling the native defaults into an array is the library's own type error.
    with pytest.raises(RuntimeError, match=r"^\[json\.exception\.type_error\.305\] "
                                           r"cannot use operator\[\] with a string argument with array$"):
        layout("[]")


def test_rules_of_targets_without_a_placement_dialect(crafted_data):
    guard = {"wipe_tower_placement": {"native_preview_x_guard": {"brim_key": "brim_width", "base_margin_mm": 2}}}
    tree = {
        "translations/targets/orca.json": bare_target("OrcaSlicer"),
        "translations/targets/bambu.json": bare_target("BambuStudio"),
        "translations/targets/guard.json": bare_target("Guard", **guard),
        "translations/targets/guard-empty.json": bare_target(
            "GuardEmpty", wipe_tower_placement={"native_preview_x_guard": {}}),
        "translations/targets/x.json": bare_target("X", wipe_tower_placement={"wall_type_key": "w"}),
        "translations/targets/y.json": bare_target("Y", wipe_tower={"wall_type": {"values": ["rib"]}}),
        "translations/targets/z.json": bare_target("Z", wipe_tower_placement={"native_preview_x_guard": 1}),
        "translations/targets/d.json": bare_target("D", wipe_tower_placement={"native_defaults": []}),
        "translations/targets/p.json": bare_target("P", wipe_tower_placement=[]),
        "translations/targets/s.json": bare_target("S", wipe_tower_placement={"native_defaults": {"a": None}}),
        "translations/targets/k.json": bare_target("K", wipe_tower_placement={"wall_type_key": 5}),
    }
    rib = json.dumps({"prime_tower_rib_wall": "True", "wipe_tower_rib_wall": "1", "w": "RIB"})
    records = crafted_data(tree, [
        ("read_project_layout", "{}", request("OrcaSlicer")),
        ("read_project_layout", rib, request("BambuStudio")),
        ("read_project_layout", rib, request("OrcaSlicer")),
        ("read_project_layout", rib, request("X")),
        ("read_project_layout", json.dumps({"brim_width": "3"}), request("Guard")),
        ("read_project_layout", json.dumps({"brim_width": "3"}), request("GuardEmpty")),
        ("read_project_layout", "null", request("OrcaSlicer")),
        ("read_project_layout", "{}", request("Y")),
        ("read_project_layout", "{}", request("Z")),
        ("read_project_layout", "{}", request("D")),
        ("read_project_layout", "{}", request("P")),
        ("read_project_layout", "{}", request("S")),
        ("read_project_layout", "{}", request("K")),
    ])
    results = [record.get("result") and json.loads(record["result"]) for record in records]
    assert results[0] == EMPTY_LAYOUT
    assert [r["uses_rib_wall"] for r in results[1:4]] == [True, False, True]
    assert [(r["tower_preview_x_guard_enabled"], r["tower_preview_x_guard_margin"]) for r in results[4:6]] == [
        (True, 5.0), (True, 0.0)]
    assert records[6] == {"error": "RuntimeError", "message": "[json.exception.type_error.306] cannot use value() with null"}
    assert [(r["error"], r["message"]) for r in records[7:]] == [
        ("RuntimeError", "wipe tower wall_type.values must be an object"),
        ("RuntimeError", "target.package_dialect.wipe_tower_placement.native_preview_x_guard must be an object"),
        ("RuntimeError", "wipe tower placement native_defaults must be an object"),
        ("RuntimeError", "wipe tower placement_geometry must be an object"),
        ("RuntimeError", "wipe tower placement native defaults must be scalar values"),
        ("RuntimeError", "[json.exception.type_error.302] type must be string, but is number"),
    ]


def test_native_defaults_fill_only_missing_keys():
    # Orca's dialect fills wipe_tower_rib_width "8" and keeps the project's own value.
    assert layout({})["tower_rib_width"] == 8.0
    assert layout({"wipe_tower_rib_width": "4"})["tower_rib_width"] == 4.0


def test_targets_without_wall_types_list_none():
    assert json.loads(zm.read_project_layout("{}", request("QIDIStudio")))["tower_wall_types"] == []
