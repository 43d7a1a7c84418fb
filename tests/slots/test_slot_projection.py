"""Every per-slot structure of a composed project follows its slot: values, extruder variants, the
preset group, difference entries, flush volumes and slot numbers, on every target but PrusaSlicer."""
import json
from pathlib import Path

import pytest
import zorvik_metadata as zm

import variant_projects as vp
from project_fixtures import flush_matrix, flush_vector

TARGETS = {
    "BambuStudio": ("02.08.02.61", "bambu-studio-02.08.02.61.json", "bambu:x1c"),
    "OrcaSlicer": ("2.4.2", "orca-slicer-2.4.2.json", "bambu:x1c"),
    "QIDIStudio": ("02.07.02.60", "qidi-studio-02.07.02.60.json", "qidi:q1_pro"),
    "ElegooSlicer": ("1.5.3.5", "elegoo-slicer-1.5.3.5.json", "elegoo:centauri_carbon"),
    "AnycubicSlicerNext": ("2.0.0.3", "anycubic-slicer-next-2.0.0.3.json", "anycubic:kobra_s1"),
    "FlashStudio": ("1.7.18", "flash-studio-1.7.18.json", "flashforge:ad5x"),
    "SnapmakerOrca": ("2.4.0", "snapmaker-orca-2.4.0.json", "snapmaker:u1"),
}
# Targets whose projects hold one value per extruder variant of a slot.
VARIANT_TARGETS = {"BambuStudio", "OrcaSlicer", "FlashStudio"}
# Written by the composition itself rather than taken from a source slot.
REWRITTEN = {"filament_self_index", "filament_extruder_variant", "filament_long_retractions_when_cut",
             "filament_retraction_distances_when_cut"}
# FlashStudio writes its native per-slot fields itself.
FLASH_FIELDS = {"filament_colour_type", "filament_map", "filament_printable"}


def compose(project, slicer, **request):
    request = {"slicer_id": slicer, "application_version": TARGETS[slicer][0], "hardware_mode": "preserve_source",
               **request}
    return zm.compose_project_settings(project, request)["project_settings"]


def palette(*entries):
    colours = ["#112233", "#445566", "#778899", "#AABBCC"]
    return [{"name": name, "material_type": kind, "colour": colours[i]} for i, (kind, name) in enumerate(entries)]


def writes_one_variant(slicer, members):
    """OrcaSlicer compacting and FlashStudio write one extruder variant per slot, unless the source's own
    material settings are kept: every per-variant array then keeps each slot's first variant."""
    if members.get("preserve_source_material_settings"):
        return False
    return slicer == "FlashStudio" or (slicer == "OrcaSlicer" and members.get("filament_slot_mode") == "compact")


def variant_values(key, selection, variants):
    return [f"{key}#{slot}.{variant}" for slot in selection for variant in range(variants)]


# (request members, palette, source slot of each output slot)
VARIANT_LAYOUTS = [
    ({"preserve_source_material_settings": True, "filament_slot_mode": "compact"},
     palette(("ABS", "a"), ("PLA", "b")), [0, 1]),
    ({"preserve_source_material_settings": True, "filament_slot_mode": "preserve"},
     palette(("ABS", "a"), ("PLA", "b")), [0, 1, 2]),
    ({"filament_slot_mode": "compact"}, palette(("ABS", "a"), ("PLA", "b")), [2, 0]),
    ({"filament_slot_mode": "preserve"}, palette(("ABS", "a"), ("PLA", "b")), [2, 0, 2]),
]


@pytest.mark.parametrize("slicer", TARGETS)
@pytest.mark.parametrize("members, entries, selection", VARIANT_LAYOUTS)
def test_targets_without_variants_keep_each_slots_first_variant(slicer, members, entries, selection):
    source = vp.variant_project(3)
    settings = compose(source, slicer, source_materials=entries, **members)
    count = len(selection)
    one_value = slicer not in VARIANT_TARGETS
    if one_value:
        for key in vp.VARIANT_KEYS:
            if key not in REWRITTEN:
                assert settings[key] == variant_values(key, selection, 1), key
        assert settings["filament_extruder_variant"] == ["Direct Drive Standard"] * count
    else:
        variants = 1 if writes_one_variant(slicer, members) else 2
        assert settings["nozzle_temperature"] == variant_values("nozzle_temperature", selection, variants)
    numbers = [str(slot + 1) for slot in range(count) for _ in range(len(settings["filament_self_index"]) // count)]
    assert settings["filament_self_index"] == numbers
    assert len(settings["filament_self_index"]) == (count if one_value else len(numbers))
    for key in vp.SLOT_KEYS:
        assert len(settings[key]) == count, key


@pytest.mark.parametrize("slicer", TARGETS)
def test_merged_sources_keep_their_first_variants_on_targets_without_variants(slicer):
    base, other = vp.variant_project(2), vp.variant_project(2)
    other["nozzle_temperature"] = variant_values("other_temperature", [0, 1], 2)
    slots = [{"source_slot_id": i, "slot_name": f"s{i}", "material_id": f"m{i}", "preview_color": "#101010"}
             for i in range(3)]
    settings = compose(base, slicer, source_materials=palette(("PLA", "a"), ("PETG", "b"), ("PLA", "c")),
                       merge_sources=[{"source_id": "base", "slots": slots[:2]},
                                      {"source_id": "other", "project_settings": other,
                                       "slots": [{**slots[2], "source_slot_index": 1}]}])
    expected = ["nozzle_temperature#0.0", "nozzle_temperature#0.1", "nozzle_temperature#1.0",
                "nozzle_temperature#1.1", "other_temperature#1.0", "other_temperature#1.1"]
    if slicer in VARIANT_TARGETS:
        assert settings["nozzle_temperature"] == expected
        assert settings["filament_self_index"] == ["1", "1", "2", "2", "3", "3"]
    else:
        assert settings["nozzle_temperature"] == expected[::2]
        assert settings["filament_self_index"] == ["1", "2", "3"]


# (palette entries, source slot of each output slot) over the slots PLA Basic, PETG HF, ABS, PLA Silk
NAMED_SLOTS = [
    ((("PLA", "Generic PLA Silk"), ("PLA", "Bambu PLA Basic @BBL P2S")), [3, 0]),
    ((("PLA", "Bambu PLA Basic @BBL P2S"), ("PLA", "Generic PLA Silk")), [0, 3]),
    ((("PLA", "mine"), ("PETG", "mine"), ("ABS", "mine"), ("PLA", "mine")), [0, 1, 2, 3]),
    ((("PETG", "mine"), ("PLA", "mine")), [1, 0]),
]


@pytest.mark.parametrize("slicer", TARGETS)
@pytest.mark.parametrize("entries, selection", NAMED_SLOTS)
def test_palette_entry_takes_its_named_preset_then_its_own_slot(slicer, entries, selection):
    source = vp.variant_project(4)
    settings = compose(source, slicer, source_materials=palette(*entries), filament_slot_mode="compact")
    assert settings["filament_settings_id"] == [source["filament_settings_id"][slot] for slot in selection]
    assert settings["cool_plate_temp"] == [f"cool_plate_temp#{slot}" for slot in selection]
    assert settings["inherits_group"][1:-1] == settings["filament_settings_id"]


@pytest.mark.parametrize("slicer", TARGETS)
def test_two_colours_of_one_source_slot_get_a_flush_volume(slicer):
    red_and_green = palette(("PLA", "red"), ("PLA", "green"))
    compact = compose(vp.variant_project(2), slicer, source_materials=red_and_green,
                      filament_slot_mode="compact")["flush_volumes_matrix"]
    preserve = compose(vp.variant_project(3), slicer, source_materials=red_and_green, filament_slot_mode="preserve",
                       filament_source_slots=[0, 0])["flush_volumes_matrix"]
    if slicer == "FlashStudio":  # its matrix is always derived from the flush vector
        assert compact == ["0", "201.0", "201.0", "0"]
        assert preserve == ["0", "201.0", "221.0", "201.0", "0", "221.0", "221.0", "221.0", "0"]
    else:
        assert compact == ["0", "280.0", "280.0", "0"]
        assert preserve == ["0", "280.0", "202", "280.0", "0", "202", "220", "220", "0"]


@pytest.mark.parametrize("slicer", TARGETS)
def test_null_source_slot_follows_the_match_in_every_structure(slicer):
    # The PLA entry would match slot 0; the request names slot 3, which holds PLA too.
    source = vp.variant_project(4)
    settings = compose(source, slicer, source_materials=palette(("ABS", "x"), ("PLA", "y")),
                       filament_slot_mode="compact", filament_source_slots=[None, 3])
    presets = source["filament_settings_id"]
    assert settings["filament_settings_id"] == [presets[2], presets[3]]
    assert settings["cool_plate_temp"] == ["cool_plate_temp#2", "cool_plate_temp#3"]
    assert settings["inherits_group"] == [source["inherits_group"][0], presets[2], presets[3],
                                          source["inherits_group"][-1]]
    vector = flush_vector(4)
    assert settings["flush_volumes_vector"] == vector[4:6] + vector[6:8]
    if slicer != "FlashStudio":  # its matrix is always derived from the flush vector
        matrix = flush_matrix(4)
        assert settings["flush_volumes_matrix"] == [matrix[4 * row + column] for row in (2, 3) for column in (2, 3)]
    entries = settings["different_settings_to_system"]
    assert vp.SLOT_KEYS[2] in entries[1].split(";") and vp.SLOT_KEYS[3] in entries[2].split(";")
    assert vp.SLOT_KEYS[0] not in entries[1] + entries[2]


def selected_slot_layout(slicer, settings, selection):
    """Every per-slot structure holds the selected slots' entries, one slot count throughout."""
    count = len(selection)
    one_variant = slicer not in VARIANT_TARGETS or writes_one_variant(slicer, {"filament_slot_mode": "compact"})
    variants = 1 if one_variant else 2
    assert len(settings["inherits_group"]) == count + 2
    assert len(settings["different_settings_to_system"]) == count + 2
    for key in vp.SLOT_KEYS:
        if slicer != "FlashStudio" or key not in FLASH_FIELDS:
            assert settings[key] == [f"{key}#{slot}" for slot in selection], key
    assert settings["retraction_distances_when_ec"] == variant_values("retraction_distances_when_ec", selection,
                                                                      variants)
    assert settings["nozzle_temperature"] == variant_values("nozzle_temperature", selection, variants)
    assert len(settings["filament_self_index"]) in (count, count * variants)
    assert len(settings["flush_volumes_vector"]) == 2 * count


def crafted_target(slicer, scoped):
    path = Path(zm.__file__).parent / "zorvik_metadata_data" / "translations"
    target = json.loads((path / "targets" / TARGETS[slicer][1]).read_text(encoding="utf-8"))
    target["package_dialect"]["filament_snapshot"]["scoped_difference_entries"] = scoped
    return {"translations/targets/target.json": target,
            "translations/canonical.json": json.loads((path / "canonical.json").read_text(encoding="utf-8"))}


@pytest.mark.parametrize("scoped", [True, False])
@pytest.mark.parametrize("slicer", TARGETS)
def test_both_difference_list_scopes_give_one_slot_count(crafted_data, slicer, scoped):
    source = vp.variant_project(5)
    request = {"slicer_id": slicer, "application_version": TARGETS[slicer][0], "hardware_mode": "preserve_source",
               "filament_slot_mode": "compact", "source_materials": palette(("PLA", "a"), ("ABS", "b"), ("PETG", "c"))}
    [record] = crafted_data(crafted_target(slicer, scoped), [("compose_project_settings", source, request)])
    selected_slot_layout(slicer, record["result"]["project_settings"], [0, 2, 1])


@pytest.mark.parametrize("preserve_settings", [True, False])
@pytest.mark.parametrize("slicer", TARGETS)
def test_slot_numbers_name_the_output_slots(slicer, preserve_settings):
    settings = compose(vp.variant_project(8), slicer, source_materials=palette(("PLA", "a"), ("PLA", "b"), ("PLA", "c")),
                       filament_slot_mode="compact", filament_source_slots=[7, 0, 3],
                       preserve_source_material_settings=preserve_settings)
    numbers = settings["filament_self_index"]
    width = len(numbers) // 3
    assert numbers == [str(slot) for slot in (1, 2, 3) for _ in range(width)]
    assert width == 1 or slicer in VARIANT_TARGETS


@pytest.mark.parametrize("slicer", TARGETS)
def test_compacted_built_in_project_is_a_valid_explicit_project(slicer):
    version, _, machine = TARGETS[slicer]
    identity = {"slicer_id": slicer, "application_version": version, "machine_uid": machine,
                "nozzle_uid": "nozzle:0.4mm"}
    built = zm.compose_project_settings({**identity, "project_source": "zorvik_native",
                                         "source_materials": palette(("PLA", "a"), ("PLA", "b"), ("PLA", "c"))})
    project = built["project_settings"]
    assert len(project["filament_multi_colour"]) == 3
    path = Path(zm.__file__).parent / "zorvik_metadata_data" / "translations" / "targets" / TARGETS[slicer][1]
    plates = json.loads(path.read_text(encoding="utf-8"))["build_plate_bindings"]
    plate = next(p["build_plate_uid"] for p in plates if p["project_value"] == project["curr_bed_type"])
    compacted = zm.compose_project_settings(project, {
        **identity, "build_plate_uid": plate, "material_mode": "preserve_template",
        "filament_slot_mode": "compact", "filament_colour": ["#101010", "#202020"],
        "default_filament_source_slot": 0})["project_settings"]
    assert len(compacted["filament_settings_id"]) == 2
    assert len(compacted["filament_multi_colour"]) == 2
    again = zm.compose_project_settings(compacted, {**identity, "hardware_mode": "preserve_source",
                                                    "source_materials": palette(("PLA", "a"))})
    assert again["project_settings"]["filament_settings_id"] == compacted["filament_settings_id"][:1]


@pytest.mark.parametrize("slicer", TARGETS)
def test_an_empty_difference_list_is_laid_out_for_the_output_slots(slicer):
    source = vp.variant_project(3)
    source["different_settings_to_system"] = []
    settings = compose(source, slicer, source_materials=palette(("ABS", "a"), ("PLA", "b")), filament_slot_mode="compact")
    entries = settings["different_settings_to_system"]
    assert len(entries) == 4 and entries[-1] == ""
    assert "enable_prime_tower" in entries[0].split(";")


@pytest.mark.parametrize("slicer", TARGETS)
def test_slots_of_different_variant_counts_move_whole(slicer):
    # A BambuStudio 02.04 save: the first slot's preset has two extruder variants, the others one.
    source = vp.variant_project(3)
    entries = [(0, 0), (0, 1), (1, 0), (2, 0)]
    for key in vp.VARIANT_KEYS:
        source[key] = [f"{key}#{slot}.{variant}" for slot, variant in entries]
    source["filament_self_index"] = ["1", "1", "2", "3"]
    source["filament_extruder_variant"] = vp.VARIANTS + vp.VARIANTS[:1] * 2
    settings = compose(source, slicer, source_materials=palette(("PLA", "a"), ("ABS", "b")), filament_slot_mode="compact",
                       filament_source_slots=[2, 0], preserve_source_material_settings=True)
    moved = [(2, 0), (0, 0), (0, 1)] if slicer in VARIANT_TARGETS else [(2, 0), (0, 0)]
    assert settings["nozzle_temperature"] == [f"nozzle_temperature#{slot}.{variant}" for slot, variant in moved]
    assert settings["filament_self_index"] == (["1", "2", "2"] if slicer in VARIANT_TARGETS else ["1", "2"])


def bound_to_target(slicer, project):
    """The request that binds the target's machine and nozzle, and the project saved on that machine."""
    version, file_name, machine = TARGETS[slicer]
    path = Path(zm.__file__).parent / "zorvik_metadata_data" / "translations" / "targets" / file_name
    target = json.loads(path.read_text(encoding="utf-8"))
    binding = next(entry for entry in target["machine_bindings"] if entry["machine_uid"] == machine)
    supported = binding.get("supported_build_plate_uids")
    plate = next(entry for entry in target["build_plate_bindings"]
                 if supported is None or entry["build_plate_uid"] in supported)
    request = {"slicer_id": slicer, "application_version": version, "machine_uid": machine,
               "nozzle_uid": binding["nozzle_uid"], "build_plate_uid": plate["build_plate_uid"]}
    saved = {**project, "printer_model": binding["printer_model"], "nozzle_diameter": binding["nozzle_diameter"],
             "curr_bed_type": plate["project_value"]}
    return request, saved


# The target's own presets write one value per slot: every per-variant array keeps each slot's first variant.
@pytest.mark.parametrize("slicer", TARGETS)
@pytest.mark.parametrize("members, selection", [
    ({"filament_slot_mode": "compact", "filament_colour": ["#112233", "#445566"], "filament_source_slots": [2, 0],
      "default_filament_source_slot": 1}, [2, 0]),
    ({"filament_slot_mode": "preserve", "preserve_source_material_settings": True}, [0, 1, 2]),
])
def test_native_presets_keep_each_slots_first_variant(slicer, members, selection):
    request, source = bound_to_target(slicer, vp.variant_project(3))
    settings = zm.compose_project_settings(source, {**request, "material_mode": "target_native_preset",
                                                    "material_uid": "material:pla", **members})["project_settings"]
    count = len(selection)
    written = REWRITTEN | {"nozzle_temperature", "nozzle_temperature_initial_layer"}
    for key in vp.VARIANT_KEYS:
        if key not in written:
            assert settings[key] == variant_values(key, selection, 1), key
    assert len(settings["nozzle_temperature"]) == count
    assert settings["filament_extruder_variant"] == ["Direct Drive Standard"] * count
    assert settings["filament_self_index"] == [str(slot + 1) for slot in range(count)]
