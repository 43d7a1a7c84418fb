"""Package members of user templates, shaped as each slicer saves its project."""
import json
from pathlib import Path

import pytest

import zorvik_metadata as zm

from conftest import escape, model_xml, request, slice_info_xml

# Root metadata and slice headers each slicer writes, at the packaged target versions.
SAVED_BY = {
    "BambuStudio": (
        [("Application", "BambuStudio-02.08.02.61"), ("BambuStudio:3mfVersion", "1"), ("Title", "Cube")],
        [("X-BBL-Client-Type", "slicer"), ("X-BBL-Client-Version", "02.08.02.61")],
    ),
    "OrcaSlicer": (
        [("Application", "BambuStudio-2.4.2"), ("BambuStudio:3mfVersion", "1"), ("OrcaSlicer", "2.4.2")],
        [("X-BBL-Client-Type", "slicer"), ("X-BBL-Client-Version", "")],
    ),
    "QIDIStudio": (
        [("Application", "QIDIStudio-02.07.02.60"), ("QIDIStudio:3mfVersion", "1")],
        [("X-QDT-Client-Type", "slicer"), ("X-QDT-Client-Version", "02.07.02.60")],
    ),
    "ElegooSlicer": (
        [("Application", "ElegooSlicer-1.5.3.5"), ("BambuStudio:3mfVersion", "1")],
        [("X-BBL-Client-Type", "slicer"), ("X-BBL-Client-Name", "ElegooSlicer"),
         ("X-BBL-Client-Version", "1.5.3.5")],
    ),
    "AnycubicSlicerNext": (
        [("Application", "ACNext-2.0.0.3"), ("BambuStudio:3mfVersion", "1")],
        [("X-ACNext-Client-Type", "slicer"), ("X-ACNext-Client-Version", "2.0.0.3")],
    ),
    "SnapmakerOrca": (
        [("Application", "Snapmaker_Orca-2.4.0"), ("BambuStudio:3mfVersion", "1")],
        [("X-BBL-Client-Type", "slicer"), ("X-BBL-Client-Version", "2.4.0")],
    ),
    "FlashStudio": (
        [("Application", "FlashStudio-1.7.18"), ("BambuStudio:3mfVersion", "1")],
        [("X-BBL-Client-Type", "slicer"), ("X-BBL-Client-Version", "1.7.18")],
    ),
}


def saved_by(slicer_id):
    """The 3D model and slice information members of a project saved by the slicer."""
    model_pairs, headers = SAVED_BY[slicer_id]
    return model_xml(*model_pairs), slice_info_xml(*headers)


# The project settings members the import reads, as a single-nozzle two-slot printer writes them.
SETTINGS = {
    "printer_model": "Bambu Lab P1S",
    "printer_settings_id": "Bambu Lab P1S 0.4 nozzle",
    "printable_area": ["0x0", "256x0", "256x256", "0x256"],
    "printable_height": "250",
    "nozzle_diameter": ["0.4"],
    "filament_settings_id": ["Bambu PLA Basic @BBL X1C", "Bambu PETG HF @BBL X1C"],
    "filament_type": ["PLA", "PETG"],
    "filament_colour": ["#FFFFFF", "#161616"],
    "curr_bed_type": "Textured PEI Plate",
    "layer_height": "0.2",
    "version": "02.08.02.61",
}


def model_settings_xml(*plates, plate_tag="plate"):
    """A model settings member with one object and one plate element per list of metadata (key, value)."""
    body = "".join(
        f"  <{plate_tag}>\n    <metadata key=\"plater_id\" value=\"{index + 1}\"/>\n"
        + "".join(f'    <metadata key="{escape(k)}" value="{escape(v)}"/>\n' for k, v in plate)
        + "    <model_instance>\n      <metadata key=\"object_id\" value=\"2\"/>\n"
          "      <metadata key=\"instance_id\" value=\"0\"/>\n    </model_instance>\n"
        + f"  </{plate_tag}>\n"
        for index, plate in enumerate(plates)
    )
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<config>\n  <object id="2">\n'
            '    <metadata key="name" value="Cube"/>\n    <metadata key="extruder" value="1"/>\n  </object>\n'
            + body + "</config>\n")


def plate_sidecar(bed_type):
    """The plate sidecar JSON of plate 1 (bounding boxes and the plate's bed type)."""
    return json.dumps({"bbox_all": [97.5, 115.5, 137.5, 155.5], "bed_type": bed_type, "first_extruder": 1,
                       "is_seq_print": False, "nozzle_diameter": 0.4, "version": 2})


def packaged_targets():
    """The target documents installed beside the module, by file name."""
    directory = Path(zm.__file__).parent / "zorvik_metadata_data" / "translations" / "targets"
    return {path.name: json.loads(path.read_text(encoding="utf-8")) for path in directory.glob("*.json")}


def import_template(settings=SETTINGS, model=None, slice_info=None, model_settings=None, sidecar=None,
                    selected="BambuStudio", hint=False):
    text = settings if isinstance(settings, str) else json.dumps(settings)
    return json.loads(zm.import_template_metadata(text, model, slice_info, model_settings, sidecar,
                                                   request(selected), hint))


def prusa_project(**hw_changes):
    """A PrusaSlicer 3 native project of one MK4S with one material."""
    hw_config = {
        "technology": "fff", "config_id": "mk4s-0.4", "config_name": "Original Prusa MK4S 0.4 nozzle",
        "model": "MK4S", "tool_count": 1, "tools": {"0": {"features": {"nozzle_diameter": 0.4}}},
        "sheet": {"type": "satin", "name": "Satin Sheet"},
    }
    hw_config.update(hw_changes)
    return {
        "project": {"version": 1, "id": "mk4s-0.4"},
        "objects": [],
        "config_containers": [{
            "configuration": {
                "print_settings": {"layer_height": 0.2, "first_layer_height": {"value": 0.2, "is_percent": False},
                                   "wipe_tower": False, "wipe_tower_width": 60, "wipe_tower_brim_width": 2,
                                   "wipe_tower_extra_spacing": 100},
                "toolprint_settings": {"perimeter_speed": [45]},
                "printer_settings": {"bed_shape": [[0, 0], [250, 0], [250, 210], [0, 210]], "max_print_height": 220,
                                     "single_extruder_multi_material": False, "multimaterial_purging": 140},
                "filament_settings": {"temperature": [215], "filament_type": ["PLA"], "filament_colour": ["#FF8000"],
                                      "filament_minimal_purge_on_wipe_tower": [15],
                                      "filament_multitool_ramming": [False],
                                      "filament_multitool_ramming_volume": [10]},
                "project_settings": {"extruder_colour": ["#FF8000"], "wiping_volumes_use_custom_matrix": False,
                                     "wiping_volumes_matrix": [0]},
            },
            "preset": {"print": {"name": "0.20mm SPEED @MK4S 0.4"},
                       "materials": [{"name": "Prusament PLA", "id": "prusament-pla"}], "hw_config": hw_config},
            "beds": [{"position_x": 0.0, "position_y": 0.0, "wipe_tower": None, "custom_gcode": None}],
        }],
    }
