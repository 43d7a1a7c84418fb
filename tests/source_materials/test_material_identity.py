"""Palette entries matched to source slots: explicit types and PETG names, the generic PETG
conversion, colours of slots the palette leaves uncovered and the identity of a source without one."""
import pytest
import zorvik_metadata as zm

import project_fixtures as fx


def compose(project, **request):
    request = {"slicer_id": "BambuStudio", "application_version": "02.08.02.61", "hardware_mode": "preserve_source",
               **request}
    return zm.compose_project_settings(project, request)["project_settings"]


@pytest.fixture
def without_petg():
    """A Bambu source whose slots hold PLA, ABS, ABS and TPU."""
    source = fx.source_project("bambu")
    source.update({
        "filament_type": ["PLA", "ABS", "ABS", "TPU"],
        "filament_settings_id": ["Bambu PLA Basic @BBL X1C", "Generic ABS", "Generic ABS", "Generic TPU"],
        "filament_ids": ["GFA00", "GFB00", "GFB01", "GFU00"],
        "filament_vendor": ["", "Generic", "Generic", "Generic"],
        "default_filament_profile": ["Bambu PLA Basic @BBL X1C"],
    })
    return source


def test_a_petg_name_the_source_lacks_converts_the_default_slot_to_generic_petg(without_petg):
    palette = [{"name": "Generic PETG Black", "colour": "#000000"}, {"material_type": "TPU", "colour": "#FFFFFF"}]
    settings = compose(without_petg, source_materials=palette, filament_slot_mode="compact")
    assert {key: settings[key] for key in ("filament_type", "filament_settings_id", "filament_ids", "filament_vendor",
                                           "nozzle_temperature", "hot_plate_temp", "cool_plate_temp", "fan_max_speed",
                                           "default_filament_profile")} == {
        "filament_type": ["PETG", "TPU"],
        "filament_settings_id": ["Bambu PETG Basic @BBL X1C", "Generic TPU"],
        "filament_ids": ["GFG00", "GFU00"],
        "filament_vendor": ["Bambu Lab", "Generic"],
        "nozzle_temperature": ["255", "nozzle_temperature#3"],
        "hot_plate_temp": ["70", "hot_plate_temp#3"],
        "cool_plate_temp": ["0", "cool_plate_temp#3"],
        "fan_max_speed": ["fan_max_speed#0", "fan_max_speed#3"],
        "default_filament_profile": ["Bambu PETG Basic @BBL X1C"],
    }


@pytest.mark.parametrize("entry, selected", [
    ({"material_type": "ABS"}, 1),
    ({"material_type": " tpu "}, 3),
    ({"material_type": "PLA"}, 0),
    ({"name": "Matte PLA"}, 0),  # neither a type nor a PETG name: the default slot, unmatched
])
def test_explicit_types_take_the_first_slot_of_that_type(without_petg, entry, selected):
    settings = compose(without_petg, source_materials=[{**entry, "colour": "#123456"}], filament_slot_mode="compact")
    assert settings["filament_settings_id"] == [without_petg["filament_settings_id"][selected]]
    assert settings["nozzle_temperature"] == [f"nozzle_temperature#{selected}"]


@pytest.mark.parametrize("entry, message", [
    ({"material_type": "PETG Rapid"}, "source project has no material settings for PETG Rapid"),
    ({"material_type": "PETG HF"}, "source project has no material settings for PETG HF"),
    ({"material_type": "ASA"}, "source project has no material settings for ASA"),
    ({"material_type": " ", "name": "My spool"}, "source material has no explicit material_type: My spool"),
    ({"material_type": 3}, "source_materials.material_type must be text"),
])
def test_refuses_entries_the_source_cannot_serve(without_petg, entry, message):
    with pytest.raises(ValueError, match="^" + message + "$"):
        compose(without_petg, source_materials=[{**entry, "colour": "#123456"}])


def test_slots_left_uncovered_take_the_colour_given_for_them():
    source = fx.source_project("bambu")
    source["filament_colour"] = source["filament_colour"][:2]
    palette = fx.palette(["PLA", "PETG"])
    settings = compose(source, source_materials=palette, filament_slot_mode="preserve",
                       source_slot_colours={"Slot 4": "#ABCDEF", "1": "#000000"})
    assert settings["filament_colour"] == ["#112233", "#445566", "#C8C8C8", "#ABCDEF"]
    for colours in ({"Slot 3": 7}, {"2": ""}):
        with pytest.raises(ValueError, match=r"^source_slot_colours\.(Slot 3|2) must be non-empty text$"):
            compose(source, source_materials=palette, filament_slot_mode="preserve", source_slot_colours=colours)


def test_a_source_without_presets_takes_its_identity_from_the_default_profile():
    source = fx.source_project("bambu")
    del source["filament_settings_id"], source["filament_type"]
    source["default_filament_profile"] = ["Bambu PLA-CF @BBL X1C"]
    settings = compose(source, source_materials=fx.palette(["PLA-CF", "PLA-CF"]), filament_slot_mode="compact")
    assert settings["filament_settings_id"] == ["Bambu PLA-CF @BBL X1C"] * 2
    assert settings["filament_type"] == ["PLA-CF"] * 2
    source["default_filament_profile"] = [""]
    with pytest.raises(ValueError, match="^source project has no material profile identity$"):
        compose(source, source_materials=fx.palette(["PLA-CF"]))
