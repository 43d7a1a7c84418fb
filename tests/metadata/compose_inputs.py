"""Small realistic inputs of compose_model_metadata, shared by the metadata tests."""
import copy
import json
from pathlib import Path

import zorvik_metadata as zm

BAMBU = ("BambuStudio", "02.08.02.61")
QIDI = ("QIDIStudio", "02.07.02.60")
ORDINARY_TARGETS = [
    ("BambuStudio", "02.08.02.61"), ("OrcaSlicer", "2.4.2"), ("QIDIStudio", "02.07.02.60"),
    ("ElegooSlicer", "1.5.3.5"), ("AnycubicSlicerNext", "2.0.0.3"), ("FlashStudio", "1.7.18"),
    ("SnapmakerOrca", "2.4.0"),
]
TARGET_FILES = {
    "BambuStudio": "bambu-studio-02.08.02.61.json", "OrcaSlicer": "orca-slicer-2.4.2.json",
    "QIDIStudio": "qidi-studio-02.07.02.60.json", "ElegooSlicer": "elegoo-slicer-1.5.3.5.json",
    "AnycubicSlicerNext": "anycubic-slicer-next-2.0.0.3.json", "FlashStudio": "flash-studio-1.7.18.json",
    "SnapmakerOrca": "snapmaker-orca-2.4.0.json", "PrusaSlicer": "prusa-slicer-3.0.0-alpha12.json",
}
IDENTITY = "1 0 0 0 1 0 0 0 1 0 0 0"


def packaged_target(slicer_id):
    """The shipped target document (beside the module under test)."""
    path = Path(zm.__file__).parent / "zorvik_metadata_data" / "translations" / "targets" / TARGET_FILES[slicer_id]
    return json.loads(path.read_text(encoding="utf-8"))


def project(**members):
    settings = {
        "curr_bed_type": "Textured PEI Plate",
        "filament_settings_id": ["Bambu PLA Basic @BBL X1C", "Bambu PETG HF @BBL X1C"],
        "layer_height": "0.2",
    }
    settings.update(members)
    return settings


def part(part_id=1, material_index=1, **members):
    entry = {
        "part_id": part_id, "name": "cube.stl", "material_index": material_index,
        "source_object_id": 0, "source_volume_id": 0,
        "matrix": "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1",
        "source_offset_x": "0", "source_offset_y": "0", "source_offset_z": "10",
    }
    entry.update(members)
    return entry


def plain_request(target=BAMBU, **members):
    """A request for one object made of one part, with no optional input."""
    request = {
        "slicer_id": target[0], "application_version": target[1],
        "assembly_id": 2, "instance_id": 0, "identify_id": 101, "source_file": "models/cube.stl",
        "parts": [part()],
        "plate": {"plater_id": "1", "plater_name": "", "locked": False},
        "component_inputs": {},
    }
    request.update(members)
    return request


def source_model_settings(object_id=9, object_extruder="1", part_extruders=(("1", "1"), ("2", "2")), plate_extra=""):
    """A source project's model settings: one object with parts (id, extruder) and one plate."""
    parts = "".join(
        f'    <part id="{pid}" subtype="normal_part">\n'
        f'      <metadata key="name" value="part{pid}.stl"/>\n'
        + (f'      <metadata key="extruder" value="{extruder}"/>\n' if extruder is not None else "")
        + "    </part>\n"
        for pid, extruder in part_extruders
    )
    extruder = f'    <metadata key="extruder" value="{object_extruder}"/>\n' if object_extruder is not None else ""
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n<config>\n'
        f'  <object id="{object_id}">\n    <metadata key="name" value="coin"/>\n{extruder}{parts}  </object>\n'
        '  <plate>\n    <metadata key="plater_id" value="1"/>\n    <metadata key="locked" value="false"/>\n'
        '    <metadata key="thumbnail_file" value="Metadata/plate_1.png"/>\n'
        '    <metadata key="gcode_file" value="Metadata/plate_1.gcode"/>\n'
        f"{plate_extra}"
        '    <model_instance>\n      <metadata key="object_id" value="9"/>\n    </model_instance>\n'
        "  </plate>\n</config>\n"
    )


def merged_object(model_index=1, assembly_id=10, parts=((20, 1), (21, 2)), target=BAMBU, **members):
    """One entry of `objects`; `parts` are (part_id, source_part_id) pairs."""
    identity = packaged_target(target[0])["package_dialect"]["source_identity"]
    entry = {
        "model_index": model_index, "assembly_id": assembly_id, "instance_id": 0, "identify_id": 150 + model_index,
        "source_assembly_id": 9, "source_model_settings_xml": source_model_settings(), "face_count": 8278,
        "parts": [{"part_id": pid, "source_part_id": spid} for pid, spid in parts],
        "source_slot_output_indexes": [1, 0], "source_root_metadata": {identity["name"]: identity["value"]},
        "transform": [1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 2.5], "offset_mm": [0, 0, 0],
    }
    entry.update(members)
    return entry


def merged_request(objects, target=BAMBU, **members):
    request = {
        "slicer_id": target[0], "application_version": target[1], "objects": objects,
        "plate": {"plater_id": "1", "plater_name": "", "locked": False}, "component_inputs": {},
    }
    request.update(members)
    return request


def compose(project_settings, request):
    """The text form, with its JSON result parsed."""
    return json.loads(zm.compose_model_metadata(json.dumps(project_settings), json.dumps(request)))


def parts_by_role(description):
    return {entry["role"]: entry for entry in description["parts"]}


def content(description, role):
    return parts_by_role(description)[role]["content"]


def edited_target(slicer_id, edit):
    """A deep copy of a shipped target document changed by `edit(document)`."""
    document = copy.deepcopy(packaged_target(slicer_id))
    edit(document)
    return document


def components_of(document):
    return document["package_dialect"]["metadata_components"]
