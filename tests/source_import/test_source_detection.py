import json

import pytest
import zorvik_metadata as zm

from conftest import model_xml, slice_info_xml

BAMBU_HEADERS = [("X-BBL-Client-Type", "slicer"), ("X-BBL-Client-Version", "02.08.02.61")]


def detect(model=None, slice_info=None):
    return json.loads(zm.detect_template_source(model, slice_info))


@pytest.mark.parametrize("model_pairs, slice_pairs, slicer, version", [
    ([("Application", "BambuStudio-02.08.02.61"), ("BambuStudio:3mfVersion", "1")], BAMBU_HEADERS,
     "BambuStudio", "02.08.02.61"),
    ([("Application", "BambuStudio-01.10.01.50")], [], "BambuStudio", "01.10.01.50"),
    ([("Application", "BambuStudio-2.4.2"), ("OrcaSlicer", "2.4.2")], [], "OrcaSlicer", "2.4.2"),
    ([("OrcaSlicer", "v2.3.0 nightly")], [], "OrcaSlicer", "v2.3.0 nightly"),
    ([("Application", "OrcaSlicer"), ("OrcaSlicer-Version", "2.3.0")], [], "OrcaSlicer", "2.3.0"),
    ([("Application", "Snapmaker_Orca-2.3.1"), ("OrcaSlicer", "2.3.1")], [], "SnapmakerOrca", "2.3.1"),
    ([("Application", "ElegooSlicer-1.1.8")], [], "ElegooSlicer", "1.1.8"),
    ([("Application", "ElegooSlicer-")], [], "ElegooSlicer", ""),
    ([("Application", "BambuStudio-02.00.00.00")],
     [("X-BBL-Client-Name", "ElegooSlicer"), ("X-BBL-Client-Version", "1.1.5")], "ElegooSlicer", "1.1.5"),
    ([("Title", "Elegoo cube")], [("X-BBL-Client-Version", "1.1.5")], "ElegooSlicer", None),
    ([("Application", "QIDIStudio-02.07.01.50")], [], "QIDIStudio", "02.07.01.50"),
    ([], [("X-QDT-Client-Type", "slicer"), ("X-QDT-Client-Version", "02.06.00.00")], "QIDIStudio", "02.06.00.00"),
    ([("Application", "ACNext-1.9.0")], [], "AnycubicSlicerNext", "1.9.0"),
    ([("Application", "Anycubic")], [("X-ACNext-Client-Version", "2.0.0.1")], "AnycubicSlicerNext", "2.0.0.1"),
    # FlashStudio and PrusaSlicer 3 are not template-import targets: the pairs give the version.
    ([("Application", "FlashStudio-1.7.18")], [], "FlashStudio", "1.7.18"),
    ([("Application", "FlashStudio-")], [], "FlashStudio", ""),
    ([("Application", "made with flash studio")], [], "FlashStudio", None),
    ([("Application", "PrusaSlicer-3.0.0-alpha12")], [], "PrusaSlicer", "3.0.0-alpha12"),
    ([("Application", "PrusaSlicer-2.8.1")], [], None, None),
    ([("Application", "Snapmaker_Orca-2.3.1"), ("Producer", "OrcaSlicer")], [], "SnapmakerOrca", "2.3.1"),
    # Text is taken as written: a value on its own indented line has no slicer prefix.
    ([("Application", "\n   BambuStudio-02.08.02.61\n ")], [], "BambuStudio", None),
    ([("Title", "cube")], [("X-Other", "1")], None, None),
])
def test_detects_the_slicer_and_version(model_pairs, slice_pairs, slicer, version):
    assert detect(model_xml(*model_pairs), slice_info_xml(*slice_pairs)) == {
        "source_slicer": slicer, "source_version": version}


def test_without_members_nothing_is_detected():
    assert detect() == {"source_slicer": None, "source_version": None}


@pytest.mark.parametrize("xml, expected", [
    # Namespaced metadata counts by the name after its last colon; other spellings do not.
    ('<model><p:x:metadata name="Application">BambuStudio-02.08.02.61</p:x:metadata></model>',
     ("BambuStudio", "02.08.02.61")),
    ('<model><Metadata name="Application">BambuStudio-02.08.02.61</Metadata></model>', (None, None)),
    ('<model><metadata key="Application" value="BambuStudio-1.9"/></model>', ("BambuStudio", "1.9")),
    ('<model><metadata>BambuStudio-1.8</metadata></model>', ("BambuStudio", "1.8")),
    ('<model><metadata name="Application"><!-- saved by -->BambuStudio-1.7</metadata></model>',
     ("BambuStudio", "1.7")),
    ('<model><metadata name="Application" value="BambuStudio&#45;1.6"/></model>', ("BambuStudio", "1.6")),
    ('<model><object><metadata name="Application" value="BambuStudio-1.5"/></object></model>',
     ("BambuStudio", "1.5")),
    ('<model><other note="Bambu Studio"/></model>', (None, None)),
    ('<model><metadata name="Title" extra="Bambu Studio"/></model>', ("BambuStudio", None)),
])
def test_reads_metadata_elements(xml, expected):
    result = detect(xml)
    assert (result["source_slicer"], result["source_version"]) == expected


@pytest.mark.parametrize("model, slice_info", [
    ("", None), (None, ""), ("<model>", None), (None, "<?xml version='1.0'?>"), ("not xml", None),
])
def test_refuses_invalid_xml(model, slice_info):
    with pytest.raises(ValueError, match=r"^The 3MF project contains invalid XML$"):
        detect(model, slice_info)
