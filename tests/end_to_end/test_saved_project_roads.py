"""A saved project of each family, read with the source readers, carried into every other target on the
built-in and the explicit road, its members composed, written as a .3mf, opened with lib3mf and read back
with the same palette, objects and plates."""
import json

import pytest

import zorvik_metadata as zm
from family_saves import FAMILIES, family_save
from host_roads import carry, reading_request

TARGETS = [*FAMILIES, "PrusaSlicer"]
ROADS = ["built-in", "explicit"]
# Pairs left out of the table, with the reason: refusals of the roads, not losses.
PETG_CHOICE = "two native PETG profiles on the FlashStudio AD5X: the built-in road asks the host to choose"
NO_NATIVE_PALETTE = "no PrusaSlicer 3 configuration loads PLA, PETG, PLA (the MMU3 loads ASA third)"
NOT_NATIVE = "the explicit road into PrusaSlicer 3 takes a PrusaSlicer 3 project"
LEFT_OUT = {
    **{(family, "FlashStudio", "built-in"): PETG_CHOICE
       for family in ("BambuStudio", "OrcaSlicer", "ElegooSlicer", "SnapmakerOrca")},
    **{(family, "PrusaSlicer", "built-in"): NO_NATIVE_PALETTE for family in ("BambuStudio", "OrcaSlicer")},
    **{(family, "PrusaSlicer", "explicit"): NOT_NATIVE for family in FAMILIES},
}


def read(family):
    project, settings, head, slice_info, expected = family_save(family)
    source = json.loads(zm.read_source_metadata(project, settings, reading_request(family), head, slice_info))
    return project, settings, source, expected


CASES = [pytest.param(family, target, road, id=f"{family}-{target}-{road}")
         for family in FAMILIES for target in TARGETS if target != family for road in ROADS
         if (family, target, road) not in LEFT_OUT]


@pytest.mark.parametrize("family, target, road", CASES)
def test_saved_project_survives_every_road(family, target, road, tmp_path):
    project, settings, source, expected = read(family)
    carried = carry(target, road, project, settings, source, tmp_path / "carried.3mf")
    back = carried["read_back"]
    if target == "PrusaSlicer":  # new native objects; the configuration's beds are not plates
        assert back["palette"] == [colour for colour, _ in expected["palette"]]
        assert back["objects"] == (sorted(parts for _, parts in expected["objects"]) or [1])
        assert carried["build_items"] == max(len(expected["objects"]), 1)
        return
    assert back["palette"] == expected["palette"]
    if expected["objects"]:
        assert carried["source"] == expected
        assert (back["objects"], back["plates"]) == (expected["objects"], expected["plates"])
        assert carried["build_items"] == len(source["model_settings"]["objects"])
    else:  # a plate-sliced export: the host places its own object on the one plate
        assert [plate[0] for plate in back["plates"]] == ["1"] and carried["build_items"] == 1
