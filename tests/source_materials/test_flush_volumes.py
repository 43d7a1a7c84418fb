"""Flush vector, nozzle multipliers and flush matrix of a composed project: filled from the target's
defaults where the source lacks them, and refused rather than written wrong."""
import pytest
import zorvik_metadata as zm

import project_fixtures as fx

VERSIONS = {"BambuStudio": "02.08.02.61", "OrcaSlicer": "2.4.2", "QIDIStudio": "02.07.02.60",
            "ElegooSlicer": "1.5.3.5", "AnycubicSlicerNext": "2.0.0.3", "FlashStudio": "1.7.18",
            "SnapmakerOrca": "2.4.0"}


def compose(project, slicer, **request):
    request = {"slicer_id": slicer, "application_version": VERSIONS[slicer], "hardware_mode": "preserve_source",
               **request}
    return zm.compose_project_settings(project, request)["project_settings"]


def defaults_matrix(slots, blocks=1):
    return ["0" if row == column else "280.0" for _ in range(blocks) for row in range(slots) for column in range(slots)]


def bare_source(family="bambu", nozzles=1):
    """A 4-slot source that saved no flush volumes and no purge multiplier."""
    source = fx.source_project(family)
    for key in ("flush_volumes_vector", "flush_volumes_matrix", "flush_multiplier"):
        del source[key]
    source["nozzle_diameter"] = ["0.4"] * nozzles
    return source


@pytest.mark.parametrize("slicer", sorted(VERSIONS))
def test_fills_missing_flush_volumes_from_the_target_defaults(slicer):
    settings = compose(bare_source(nozzles=2), slicer, source_materials=fx.palette(["PLA", "PETG", "ABS"]),
                       preserve_source_material_settings=True, filament_slot_mode="compact")
    assert settings["flush_volumes_vector"] == ["140"] * 6
    # BambuStudio and FlashStudio keep one matrix block per nozzle; only BambuStudio a multiplier each.
    per_nozzle = slicer in ("BambuStudio", "FlashStudio")
    assert settings["flush_volumes_matrix"] == defaults_matrix(3, 2 if per_nozzle else 1)
    assert settings.get("flush_multiplier") == (["1", "1"] if slicer == "BambuStudio" else None)


@pytest.mark.parametrize("saved, nozzles, composed", [
    (["0.5"], 2, ["0.5", "1"]),
    (["0.5", "0.6", "0.7"], 2, ["0.5", "0.6", "0.7"]),
    ("0.5", 1, ["0.5"]),
    ("0.5", 2, ["0.5", "1"]),
])
def test_extends_the_multiplier_to_every_nozzle(saved, nozzles, composed):
    source = {**bare_source(nozzles=nozzles), "flush_multiplier": saved}
    settings = compose(source, "BambuStudio", source_materials=fx.palette(["PLA"]))
    assert settings["flush_multiplier"] == composed


@pytest.mark.parametrize("saved", [None, 0.5, {"0": "0.5"}])
def test_refuses_a_multiplier_that_is_no_text_or_array(saved):
    source = {**bare_source(), "flush_multiplier": saved}
    with pytest.raises(ValueError, match=r"^project\.flush_multiplier must be an array$"):
        compose(source, "BambuStudio", source_materials=fx.palette(["PLA"]))


def test_flashstudio_palettes_get_one_matrix_block_derived_from_the_vector():
    source = fx.source_project("flash")
    source["nozzle_diameter"] = ["0.4", "0.4"]
    # Slots 0 and 1 are taken; their texts are read from their start, trailing characters ignored.
    source["flush_volumes_vector"] = ["100", "25", " 12.5abc", "7e1"] + ["1"] * 4
    settings = compose(source, "FlashStudio", source_materials=fx.palette(["PLA", "PETG"]),
                       filament_slot_mode="compact", filament_source_slots=[0, 1])
    assert settings["flush_volumes_vector"] == ["100", "25", " 12.5abc", "7e1"]
    assert settings["flush_volumes_matrix"] == ["0", "170.0", "37.5", "0"]


@pytest.mark.parametrize("vector, message", [
    (["", "140", "140", "140"], r"^invalid stod argument$"),
    (["140", "140", "-", "140"], r"^invalid stod argument$"),
    (["140", "1e999", "140", "140"], r"^stod argument out of range$"),
    (["1e-400", "140", "140", "140"], r"^stod argument out of range$"),
    (["1.7e308", "140", "140", "1.7e308"], r"^project\.flush_volumes_vector must hold finite load/unload volumes$"),
    (["inf", "140", "140", "140"], r"^project\.flush_volumes_vector must hold finite load/unload volumes$"),
    (["140", "140", "nan", "140"], r"^project\.flush_volumes_vector must hold finite load/unload volumes$"),
])
def test_refuses_vectors_without_finite_volumes(vector, message):
    source = fx.source_project("flash")
    source["flush_volumes_vector"] = vector + ["140"] * 4
    with pytest.raises(ValueError, match=message):
        compose(source, "FlashStudio", source_materials=fx.palette(["PLA", "PETG"]),
                filament_slot_mode="compact", filament_source_slots=[0, 1])


def test_a_vector_that_cannot_give_a_matrix_is_refused():
    source = bare_source()
    source["flush_volumes_vector"] = ["140"] * 4
    with pytest.raises(ValueError, match=r"^project\.flush_volumes_vector must contain load/unload volumes for each material$"):
        compose(source, "OrcaSlicer", source_materials=fx.palette(["PLA"] * 4), filament_slot_mode="preserve")


@pytest.mark.parametrize("slicer", ["OrcaSlicer", "ElegooSlicer", "QIDIStudio", "FlashStudio"])
@pytest.mark.parametrize("members, types", [
    ({}, ["PLA"] * 6),
    ({"filament_source_slots": [3, 2, 1, 0, None, 0]}, ["TPU", "ABS", "PETG", "PLA", "PLA", "PLA"]),
    ({"preserve_source_material_settings": True}, ["PLA"] * 6),
])
def test_slots_beyond_the_source_get_default_volumes_not_copies(slicer, members, types):
    settings = compose(fx.source_project("orca"), slicer, source_materials=fx.palette(types),
                       filament_slot_mode="compact", **members)
    assert settings["flush_volumes_vector"] == ["140"] * 12
    assert settings["flush_volumes_matrix"] == defaults_matrix(6)
