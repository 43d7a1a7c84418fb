"""The rules of the source-material composition on the smallest projects that show them."""
import pytest
import zorvik_metadata as zm

from test_source_composition import TARGETS


def small_project(types=("PLA", "PETG", "ABS", "TPU"), **members):
    slots = len(types)
    return {"filament_type": list(types), "filament_settings_id": [f"Generic {kind}" for kind in types],
            "filament_colour": ["#000000"] * slots, "nozzle_diameter": ["0.4"], "printer_settings_id": "Printer",
            **members}


def compose(project, slicer="OrcaSlicer", **request):
    request = {"slicer_id": slicer, "application_version": TARGETS[slicer], "hardware_mode": "preserve_source",
               **request}
    return zm.compose_project_settings(project, request)["project_settings"]


def palette(*types):
    return [{"material_type": kind, "colour": f"#00000{index}"} for index, kind in enumerate(types)]


@pytest.mark.parametrize("request_members, message", [
    ({"source_materials": []}, "source_materials must contain the output palette"),
    ({"source_materials": {"material_type": "PLA"}}, "source_materials must contain the output palette"),
    ({"source_materials": palette(*["PLA"] * 257)}, "source_materials must not hold more than 256 slots"),
    ({"source_materials": palette("PLA"), "filament_slot_mode": "grow"}, "invalid source filament_slot_mode"),
    ({"source_materials": [{"material_type": "PLA", "colour": ""}]}, "source_materials[0].colour must be non-empty text"),
    ({"source_materials": [*palette("PLA", "PETG"), {"material_type": "PLA", "colour": 16777215}]},
     "source_materials[2].colour must be non-empty text"),
    ({"source_materials": palette("PLA"), "filament_slot_mode": "preserve", "source_slot_colours": {"Slot 3": 7}},
     "source_slot_colours.Slot 3 must be non-empty text"),
    ({"source_materials": palette("PLA", "PLA"), "filament_source_slots": [4, None]},
     "source material slot is outside the imported project"),
    ({"source_materials": palette("PLA", "PLA"), "filament_source_slots": [1.0, None]},
     "filament_source_slots entries must be unsigned source indices or null"),
    ({"source_materials": palette(*["PLA"] * 5), "filament_slot_mode": "preserve"},
     "preserve source material mode cannot add slots beyond the imported project"),
    ({"source_materials": palette("Nylon")}, "source project has no material settings for Nylon"),
])
def test_refusals(request_members, message):
    with pytest.raises(ValueError) as refused:
        compose(small_project(), **request_members)
    assert str(refused.value) == message


# Two PETG slots that only their preset names tell apart: a plain PETG and a PETG HF.
NAMED_SOURCE = small_project(("PLA", "PETG", "PETG", "ABS"),
                             filament_settings_id=["Bambu PLA Basic", "Generic PETG", "Bambu PETG HF", "Generic ABS"])


def entry(colour="#101010", **members):
    return {"colour": colour, **members}


# (palette entries, filament_source_slots, preserve flag, filament_settings_id of the output)
SAME_MATERIAL_SELECTIONS = [
    ([entry(material_type="PLA"), entry(material_type="PETG")], [0, 1], False, ["Bambu PLA Basic", "Generic PETG"]),
    ([entry(material_type="ABS"), entry(material_type="PLA")], [3, 0], False, ["Generic ABS", "Bambu PLA Basic"]),
    # Aliases of one type: case, spaces, the generic variant, a generic PETG on any PETG slot.
    ([entry(material_type="  pla "), entry(material_type="PETG Basic")], [0, 2], False,
     ["Bambu PLA Basic", "Bambu PETG HF"]),
    ([entry(material_type="PLA Basic"), entry(name="PETG Transparent Blue")], [0, 1], False,
     ["Bambu PLA Basic", "Generic PETG"]),
    ([entry(material_type="PETG HF")], [2], False, ["Bambu PETG HF"]),
    # The slot whose preset the entry names serves it, as when the request names no slot.
    ([entry(name="Generic PETG", material_type="PETG HF")], [1], False, ["Generic PETG"]),
    # An entry that asks for no material type takes any slot.
    ([entry(name="Galaxy Black"), entry(material_type=None)], [3, 1], False, ["Generic ABS", "Generic PETG"]),
    # Kept source settings: the slot is taken whole, whatever its material.
    ([entry(material_type="PLA"), entry(material_type="PETG")], [1, 0], True, ["Generic PETG", "Bambu PLA Basic"]),
    ([entry(material_type="PETG HF")], [1], True, ["Generic PETG"]),
]


@pytest.mark.parametrize("entries, slots, keep_settings, presets", SAME_MATERIAL_SELECTIONS)
def test_named_source_slots_of_the_requested_material_are_taken(entries, slots, keep_settings, presets):
    settings = compose(NAMED_SOURCE, source_materials=entries, filament_source_slots=slots,
                       filament_slot_mode="compact", preserve_source_material_settings=keep_settings)
    assert settings["filament_settings_id"] == presets
    source_types = dict(zip(NAMED_SOURCE["filament_settings_id"], NAMED_SOURCE["filament_type"]))
    assert settings["filament_type"] == [source_types[preset] for preset in presets]


@pytest.mark.parametrize("entries, slots, message", [
    ([entry(material_type="PLA"), entry(material_type="PETG")], [1, None],
     "filament_source_slots[0] selects a source slot of material type 'PETG' but source_materials[0] asks for 'PLA'"),
    ([entry(material_type="PLA"), entry(material_type="PLA")], [None, 3],
     "filament_source_slots[1] selects a source slot of material type 'ABS' but source_materials[1] asks for 'PLA'"),
    ([entry(material_type="petg"), entry(material_type="ABS")], [0, 3],
     "filament_source_slots[0] selects a source slot of material type 'PLA' but source_materials[0] asks for 'petg'"),
    # A variant of one family is another material: a plain PETG slot does not serve PETG HF.
    ([entry(material_type="PETG HF")], [1],
     "filament_source_slots[0] selects a source slot of material type 'PETG' but source_materials[0] asks for "
     "'PETG HF'"),
])
@pytest.mark.parametrize("hardware_mode", ["preserve_source", "auto"])
def test_named_source_slots_of_another_material_are_refused(entries, slots, message, hardware_mode):
    with pytest.raises(ValueError) as refused:
        compose(NAMED_SOURCE, source_materials=entries, filament_source_slots=slots, filament_slot_mode="compact",
                hardware_mode=hardware_mode)
    assert str(refused.value) == message


def test_colours_of_a_preserving_layout_fill_uncovered_slots():
    project = small_project(filament_colour=["#111111", "#222222"])
    settings = compose(project, source_materials=palette("PLA", "PETG"), filament_slot_mode="preserve",
                       source_slot_colours={"Slot 4": "#444444"})
    assert settings["filament_colour"] == ["#000000", "#000001", "#C8C8C8", "#444444"]
    assert settings["filament_multi_colour"] == ["#000000", "#000001", "#C8C8C8", "#444444"]
    compact = compose(project, source_materials=palette("PLA", "PETG"), filament_slot_mode="compact",
                      source_slot_colours={"Slot 4": "#444444"})
    assert compact["filament_colour"] == ["#000000", "#000001"]


@pytest.mark.parametrize("members, count", [
    ({}, 2), ({"source_profile": {"registry": True}}, 4), ({"source_profile": {"registry": False}}, 2),
])
def test_automatic_slot_mode(members, count):
    settings = compose(small_project(), source_materials=palette("PLA", "PETG"), filament_slot_mode="auto", **members)
    assert len(settings["filament_settings_id"]) == count
    flash = compose(small_project(), "FlashStudio", source_materials=palette("PLA", "PETG"), **members)
    assert len(flash["filament_settings_id"]) == 2


@pytest.mark.parametrize("slicer", ["ElegooSlicer", "QIDIStudio"])
def test_normalising_slicers_give_every_slot_a_diameter(slicer):
    three = small_project(("PLA", "PETG", "ABS"))
    settings = compose(three, slicer, source_materials=palette("PLA", "PETG", "ABS"))
    assert settings["filament_diameter"] == ["1.75", "1.75", "1.75"]
    assert settings["different_settings_to_system"] == [
        "enable_prime_tower", "filament_colour;filament_multi_colour", "filament_colour;filament_multi_colour",
        "filament_colour;filament_multi_colour", ""]
    kept = compose({**three, "filament_diameter": ["2.85"] * 3}, slicer, source_materials=palette("PLA", "PETG", "ABS"))
    assert kept["filament_diameter"] == ["2.85"] * 3


def test_qidistudio_names_untyped_slots_by_the_default_profile():
    project = small_project(default_filament_profile=["QIDI PLA Rapido"])
    entries = [{"material_type": "ABS", "colour": "#000000"}, {"name": "Mystery", "colour": "#000001"}]
    settings = compose(project, "QIDIStudio", source_materials=entries)
    assert settings["filament_settings_id"] == ["Generic ABS", "QIDI PLA Rapido"]
    assert settings["default_filament_profile"] == ["QIDI PLA Rapido"]


def test_flashstudio_native_slot_fields():
    project = small_project(printer_extruder_variant=["Bowden Standard"], default_bed_type="Textured PEI Plate")
    settings = compose(project, "FlashStudio", source_materials=palette("PLA", "PETG"))
    assert settings["filament_extruder_variant"] == ["Bowden Standard"] * 2
    assert settings["filament_self_index"] == ["1", "2"]
    assert settings["filament_map_mode"] == "Auto For Flush"
    assert settings["printer_agent"] == ""
    assert settings["nozzle_volume_type"] == ["Standard", "Standard"]
    plain = compose(small_project(printer_extruder_variant="Bowden Standard"), "FlashStudio",
                    source_materials=palette("PLA", "PETG"))
    assert plain["filament_extruder_variant"] == ["Direct Drive Standard"] * 2


def test_orcaslicer_reduces_per_extruder_arrays_only_in_the_compact_layout():
    project = small_project(filament_flow_ratio=["a0", "a1", "b0", "b1", "c0", "c1", "d0", "d1"],
                            filament_z_hop=["z0", "z1", "z2", "z3"], precise_outer_wall="1")
    compact = compose(project, source_materials=palette("PLA", "ABS"), filament_slot_mode="compact")
    assert compact["filament_flow_ratio"] == ["a0", "c0"]
    assert compact["precise_outer_wall"] == "0"
    preserving = compose(project, source_materials=palette("PLA", "PETG"), filament_slot_mode="preserve")
    assert preserving["filament_flow_ratio"] == project["filament_flow_ratio"]
    assert preserving["filament_z_hop"] == project["filament_z_hop"]


def test_compact_layout_turns_cut_retraction_off():
    project = small_project(filament_long_retractions_when_cut=["1"] * 4, long_retractions_when_cut=["1", "1"])
    settings = compose(project, source_materials=palette("PLA", "PETG"), filament_slot_mode="compact")
    assert settings["filament_long_retractions_when_cut"] == ["nil", "nil"]
    assert settings["long_retractions_when_cut"] == ["0", "0"]


def test_prime_tower_and_machine_members():
    settings = compose(small_project(enable_prime_tower="0", single_extruder_multi_material="0"),
                       source_materials=palette("PLA"))
    assert (settings["enable_prime_tower"], settings["single_extruder_multi_material"]) == ("1", "0")
    assert settings["print_compatible_printers"] == ["Printer"]
    assert compose(small_project(), source_materials=palette("PLA"))["single_extruder_multi_material"] == "1"


@pytest.mark.parametrize("element, message", [
    ("", "invalid stod argument"), ("abc", "invalid stod argument"), ("1e999", "stod argument out of range"),
])
def test_unreadable_flush_volumes(element, message):
    project = small_project(flush_volumes_vector=["70", element, "70", "70", "70", "70", "70", "70"])
    with pytest.raises(ValueError) as refused:
        compose(project, "FlashStudio", source_materials=palette("PLA", "PETG", "ABS", "TPU"))
    assert str(refused.value) == message



# A slot's difference entry is read as its text wherever the slot gains keys: a number or an object as
# its JSON text, null as an empty entry.
@pytest.mark.parametrize("entry, keys", [
    ("layer_height", {"layer_height"}), (5, {"5"}), (None, set()), ({"a": 1}, {'{"a":1}'}),
])
@pytest.mark.parametrize("layout", ["preserve", "compact"])
def test_a_slot_entry_is_read_as_its_text(layout, entry, keys):
    project = small_project(different_settings_to_system=["", entry, "", "", "", ""])
    differences = compose(project, "QIDIStudio", source_materials=palette("PETG", "PLA"),
                          filament_slot_mode=layout)["different_settings_to_system"]
    # The second output slot takes source slot 0, and with it that slot's entry.
    assert differences[2] == ";".join(sorted({"filament_colour", "filament_multi_colour", *keys}))
