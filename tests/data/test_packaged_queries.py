"""The read-only queries answer for every packaged target on the shipped data."""
import json

import pytest

import zorvik_metadata as zm

TARGETS = [(t["slicer_id"], t["application_version"]) for t in zm.list_targets()["targets"]]
ORDINARY = [pair for pair in TARGETS if pair[0] != "PrusaSlicer"]


def test_every_builtin_target_is_installed():
    assert TARGETS == [
        ("BambuStudio", "02.08.02.61"), ("OrcaSlicer", "2.4.2"), ("QIDIStudio", "02.07.02.60"),
        ("ElegooSlicer", "1.5.3.5"), ("AnycubicSlicerNext", "2.0.0.3"), ("FlashStudio", "1.7.18"),
        ("SnapmakerOrca", "2.4.0"), ("PrusaSlicer", "3.0.0-alpha12"),
    ]


@pytest.mark.parametrize("slicer_id, version", TARGETS)
def test_target_contract_and_resources(slicer_id, version):
    contract = json.loads(zm.metadata_target(slicer_id))
    assert (contract["slicer_id"], contract["application_version"]) == (slicer_id, version)
    assert isinstance(json.loads(zm.metadata_resource_specs(slicer_id)), list)


@pytest.mark.parametrize("slicer_id, version", ORDINARY)
def test_catalog_lists_real_machines(slicer_id, version):
    catalog = zm.list_machines(slicer_id, version)
    assert catalog == json.loads(zm.native_project_source_catalog(slicer_id))
    assert (catalog["slicer_id"], catalog["application_version"]) == (slicer_id, version)
    assert len({source["machine_uid"] for source in catalog["sources"]}) >= 2
    for source in catalog["sources"]:
        hardware = source["hardware_settings"]
        assert hardware["printer_model"] and hardware["nozzle_diameter"], source["machine_uid"]
        assert source["availability"]["machine"] == "available"


@pytest.mark.parametrize("slicer_id, version", TARGETS)
def test_native_field_inventory(slicer_id, version):
    fields = zm.list_native_fields(slicer_id, version)
    assert (fields["slicer_id"], fields["application_version"]) == (slicer_id, version)
    assert fields["fields"]
