"""The example job: a complete 3MF project for a packaged machine, written to a path you give.

Composes BambuStudio project settings for an X1 Carbon with a 4-colour palette from the packaged
native presets, composes the 3MF metadata members for one object, and writes a package with a
small cube mesh, its content types and relationships, the model and those members.

    python scripts/example.py [output.3mf]     (default: ./zorvik-example.3mf)
"""
import json
import sys
from pathlib import Path

import zorvik_metadata as zm

sys.path.insert(0, str(Path(__file__).resolve().parent))
from three_mf import cube_mesh, write_package  # noqa: E402

SLICER, VERSION = "BambuStudio", "02.08.02.61"
MACHINE, NOZZLE = "bambu:x1c", "nozzle:0.4mm"
PALETTE = [
    {"name": "Red PLA", "material_type": "PLA", "colour": "#C12E1F"},
    {"name": "White PLA", "material_type": "PLA", "colour": "#FFFFFF"},
    {"name": "Black PETG", "material_type": "PETG", "colour": "#161616"},
    {"name": "Blue PLA", "material_type": "PLA", "colour": "#0A2989"},
]
OBJECT_ID, CUBE_MM = 2, 20


def compose_project():
    return zm.compose_project_settings({
        "project_source": "zorvik_native", "slicer_id": SLICER, "application_version": VERSION,
        "machine_uid": MACHINE, "nozzle_uid": NOZZLE, "build_plate_uid": "build_plate:textured_pei",
        "source_materials": PALETTE,
    })


def metadata_request():
    return {
        "slicer_id": SLICER, "application_version": VERSION,
        "assembly_id": OBJECT_ID, "instance_id": 0, "identify_id": 101, "source_file": "cube.stl",
        "active_material_count": len(PALETTE),
        "parts": [{
            "part_id": 1, "name": "cube.stl", "material_index": 1, "source_object_id": 0, "source_volume_id": 0,
            "matrix": "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1",
            "source_offset_x": "0", "source_offset_y": "0", "source_offset_z": str(CUBE_MM / 2),
        }],
        "plate": {"plater_id": "1", "plater_name": "", "locked": False},
        "component_inputs": {},
    }


def main(argv):
    output = Path(argv[1] if len(argv) > 1 else "zorvik-example.3mf")
    print("zorvik_metadata", zm.__version__, "revision", zm.__source_revision__)
    result = compose_project()
    project = result["project_settings"]
    print(f"composed {SLICER} {VERSION} project: {len(project)} settings, "
          f"printer '{project['printer_settings_id']}', process '{project['print_settings_id']}'")
    for name, colour in zip(project["filament_settings_id"], project["filament_colour"]):
        print(f"- slot: {name} {colour}")
    package = zm.compose_model_metadata(project, metadata_request())
    written = write_package(output, package, OBJECT_ID, cube_mesh(CUBE_MM), "1 0 0 0 1 0 0 0 1 128 128 0")
    print(f"wrote {output} ({output.stat().st_size} bytes):")
    for member in written:
        print(f"- {member}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
