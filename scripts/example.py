"""The example job: what the installed module does with its packaged data.

Lists the targets and one slicer's machines, picks a machine's native options, builds a small
project, places a wipe tower in it and composes the 3MF metadata members for one object.
"""
import json

import zorvik_metadata as zm

SLICER, VERSION = "BambuStudio", "02.08.02.61"


def show(title, value):
    text = value if isinstance(value, str) else json.dumps(value, ensure_ascii=False)
    print(f"{title}: {text[:300]}{'...' if len(text) > 300 else ''}")


print("zorvik_metadata", zm.__version__, "revision", zm.__source_revision__)
for target in zm.list_targets()["targets"]:
    print(f"- {target['slicer_id']} {target['application_version']}")
show("target contract", zm.metadata_target(SLICER))

machines = zm.list_machines(SLICER, VERSION)["sources"]
for source in machines:
    print(f"- {source['machine_uid']} {source['nozzle_uid']}: {source['source_machine_profile_name']}")
machine = machines[0]
options = zm.list_project_options({
    "slicer_id": SLICER, "application_version": VERSION,
    "machine_uid": machine["machine_uid"], "nozzle_uid": machine["nozzle_uid"],
})
show("build plates", [plate["name"] for plate in options["build_plates"]])
show("print profiles", [profile["name"] for profile in options["print_profiles"]])
filaments = [profile["name"] for profile in options["filament_profiles"]][:2]
show("filament profiles", filaments)

project = {
    "curr_bed_type": "Textured PEI Plate",
    "different_settings_to_system": ["", "", "", ""],
    "enable_prime_tower": "0",
    "filament_settings_id": filaments,
    "layer_height": "0.2",
    "print_settings_id": options["default_print_profile_name"],
    "printer_model": machine["hardware_settings"]["printer_model"],
    "printer_settings_id": machine["source_machine_profile_name"],
}
dialect = {
    "enabled_key": "enable_prime_tower", "x_key": "wipe_tower_x", "y_key": "wipe_tower_y",
    "width_key": "prime_tower_width", "rotation_key": "wipe_tower_rotation_angle",
    "process_difference_key": "different_settings_to_system",
}
settings = {"enabled": True, "width_mm": 35, "positions": [{"plate_index": 0, "x_mm": 165, "y_mm": 217.5}]}
project_text = zm.patch_wipe_tower(json.dumps(project), json.dumps(settings), json.dumps(dialect))
show("project with wipe tower", project_text)

request = {
    "slicer_id": SLICER, "application_version": VERSION,
    "assembly_id": 2, "instance_id": 0, "identify_id": 101, "source_file": "models/cube.stl",
    "parts": [{
        "part_id": 1, "name": "cube.stl", "material_index": 1, "source_object_id": 0, "source_volume_id": 0,
        "matrix": "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1",
        "source_offset_x": "0", "source_offset_y": "0", "source_offset_z": "10",
    }],
    "plate": {"plater_id": "1", "plater_name": "", "locked": False},
    "component_inputs": {},
}
package = zm.compose_model_metadata(json.loads(project_text), request)
for part in package["parts"]:
    print(f"- {part['role']}: {part['path']} ({part['media_type']})")
show("content types", package["content_types"])
