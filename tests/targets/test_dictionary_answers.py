"""Queries that answer with a dictionary give what json.loads makes of the same answer as text:
the machine listing against the catalog text, a material resolution against the detail of the
composition it stops (that detail is read from the resolution's text)."""
import json

import pytest

import zorvik_metadata as zm

from exact_values import exactly

SLICERS = [target["slicer_id"] for target in zm.list_targets()["targets"]]
FLAT_SLICERS = [slicer for slicer in SLICERS if slicer != "PrusaSlicer"]


@pytest.mark.parametrize("slicer_id", SLICERS)
def test_machine_listing_is_the_catalog_text(slicer_id):
    assert exactly(zm.list_machines(slicer_id)) == exactly(json.loads(zm.native_project_source_catalog(slicer_id)))


@pytest.mark.parametrize("slicer_id", FLAT_SLICERS)
def test_unresolved_resolution_is_the_detail_of_the_stopped_composition(slicer_id):
    version = zm.list_machines(slicer_id)["application_version"]
    source = zm.list_machines(slicer_id)["sources"][0]
    request = {"slicer_id": slicer_id, "application_version": version, "machine_uid": source["machine_uid"],
               "nozzle_uid": source["nozzle_uid"], "project_source": "zorvik_native",
               "source_materials": [{"material_type": "PLA", "colour": "#112233"},
                                    {"material_type": "WOOD?", "colour": "#000000"}]}
    resolution = zm.resolve_project_materials(request)
    with pytest.raises(zm.ProjectValidationError) as raised:
        zm.compose_project_settings(request)
    assert resolution["ready"] is False
    assert exactly(resolution) == exactly(raised.value.detail)
