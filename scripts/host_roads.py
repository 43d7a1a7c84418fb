"""A host's roads through the module: a source project read with the source readers is carried into a
target (project settings on the built-in or the explicit road, then the metadata members), written as a
.3mf, opened with lib3mf and read back. Shared by the real-save measurement and the end-to-end tests.
"""
import json
import re
import xml.etree.ElementTree as ET
import zipfile
from pathlib import Path

import lib3mf
import zorvik_metadata as zm

from three_mf import assembly_model_xml, cube_mesh, model_xml, write_package_members

MESH = cube_mesh(10)
IDENTITY_TRANSFORM = [1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0]


class Refused(Exception):
    """One stage of the road refused; the message is the module's own."""

    def __init__(self, stage, message):
        super().__init__(f"{stage}: {message}")
        self.stage, self.message = stage, message


def stage(name, call, *args):
    try:
        return call(*args)
    except (ValueError, RuntimeError, IndexError, KeyError, lib3mf.ELib3MFException) as error:
        raise Refused(name, str(error).splitlines()[0][:240]) from error


def reading_request(slicer_id):
    return json.dumps({"slicer_id": slicer_id, "application_version": ""})


def palette(project):
    types = project.get("filament_type", [])
    colours = project.get("filament_colour", [])
    return [(colours[i].upper() if i < len(colours) else "", types[i] if i < len(types) else "")
            for i in range(len(project["filament_settings_id"]))]


def source_materials(source):
    types = source["project_settings"].get("filament_type", [])
    return [{"name": slot["slot_name"], "colour": slot["preview_color"],
             "material_type": types[i] if i < len(types) else "PLA"} for i, slot in enumerate(source["slots"])]


def target_version(slicer_id):
    return next(t["application_version"] for t in zm.list_targets()["targets"] if t["slicer_id"] == slicer_id)


def builtin_request(slicer_id, materials):
    sources = zm.list_machines(slicer_id)["sources"]
    request = {"project_source": "zorvik_native", "slicer_id": slicer_id,
               "application_version": target_version(slicer_id), "source_materials": materials}
    if slicer_id != "PrusaSlicer":
        return {**request, "machine_uid": sources[0]["machine_uid"], "nozzle_uid": sources[0]["nozzle_uid"]}
    # A PrusaSlicer 3 machine loads a fixed number of materials: the host takes the first that holds the
    # palette, and the module gives each slot the native preset of its material.
    source = next((s for s in sources if len(s["default_filament_profile_names"]) >= len(materials)), sources[0])
    return {**request, "machine_uid": source["machine_uid"], "nozzle_uid": source["nozzle_uid"]}


def explicit_request(slicer_id, materials):
    return {"slicer_id": slicer_id, "application_version": target_version(slicer_id), "hardware_mode": "auto",
            "source_materials": materials}


def assemble_items(settings_xml):
    root = ET.fromstring(settings_xml)
    return {item.get("object_id"): item for item in root.iter("assemble_item")}


def numbers(text, count, default):
    values = [float(v) for v in (text or "").split()]
    return values if len(values) == count else default


def plate_instances(source):
    """object id -> (instance_id, identify_id) of the plate that lists it."""
    found = {}
    for plate in source["model_settings"]["plates"]:
        for instance in plate["model_instances"]:
            meta = instance["metadata"]
            found.setdefault(meta.get("object_id", ""), (meta.get("instance_id", "0"), meta.get("identify_id", "0")))
    return found


def merged_request(slicer_id, source, settings_xml, root_metadata, slot_count):
    items = assemble_items(settings_xml)
    instances = plate_instances(source)
    objects, next_id = [], 1
    next_part = len(source["model_settings"]["objects"]) + 1  # assembly ids first, then part ids
    extruders = max([slot_count] + [int(v) for v in re.findall(r'key="extruder" value="(\d+)"', settings_xml)])
    for index, obj in enumerate(source["model_settings"]["objects"]):
        item = items.get(obj["id"])
        instance_id, identify_id = instances.get(obj["id"], ("0", str(index + 1)))
        parts = []
        for part in obj["parts"]:
            parts.append({"part_id": next_part, "source_part_id": int(part["id"])})
            next_part += 1
        objects.append({
            "model_index": index + 1, "assembly_id": next_id, "instance_id": instance_id,
            "identify_id": identify_id, "source_assembly_id": int(obj["id"]), "source_model_settings_xml": settings_xml,
            "face_count": 0, "parts": parts,
            # extruders beyond the palette fall to the object default (the slot count marks "excluded")
            "source_slot_output_indexes": [i if i < slot_count else slot_count for i in range(extruders)],
            "default_slot_output_index": 0, "source_root_metadata": root_metadata,
            "transform": numbers(item.get("transform") if item is not None else None, 12, IDENTITY_TRANSFORM),
            "offset_mm": numbers(item.get("offset") if item is not None else None, 3, [0, 0, 0]),
        })
        next_id += 1
    return {"slicer_id": slicer_id, "application_version": target_version(slicer_id), "objects": objects,
            "plate": {"plater_id": "1", "plater_name": "", "locked": False}, "component_inputs": {}}


def plain_request(slicer_id, slot_count):
    return {"slicer_id": slicer_id, "application_version": target_version(slicer_id), "assembly_id": 2,
            "instance_id": 0, "identify_id": 1, "source_file": "host.stl", "active_material_count": slot_count,
            "parts": [{"part_id": 1, "name": "host.stl", "material_index": 0, "source_object_id": 0,
                       "source_volume_id": 0, "matrix": "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1",
                       "source_offset_x": "0", "source_offset_y": "0", "source_offset_z": "5"}],
            "plate": {"plater_id": "1", "plater_name": "", "locked": False}, "component_inputs": {}}


def target_identity(slicer_id):
    # The identity name and value a merged object must carry: the target's own root metadata.
    path = Path(zm.__file__).parent / "zorvik_metadata_data" / "translations" / "targets"
    for file in path.glob("*.json"):
        target = json.loads(file.read_text(encoding="utf-8"))
        if target["target_contract"]["slicer_id"] == slicer_id:
            dialect = target["package_dialect"]
            identity = dialect.get("merged_source_identity") or dialect["source_identity"]
            return {identity["name"]: identity["value"]}
    raise LookupError(slicer_id)


def open_with_lib3mf(path):
    model = lib3mf.get_wrapper().CreateModel()
    reader = model.QueryReader("3mf")
    reader.SetStrictModeActive(False)
    reader.ReadFromFile(str(path))
    items, count = model.GetBuildItems(), 0
    while items.MoveNext():
        count += 1
    return count


def read_back(path, slicer_id, settings_parts):
    """The written package read with the source readers, at the member paths the description names."""
    with zipfile.ZipFile(path) as archive:
        def member(name):
            return archive.read(name).decode("utf-8") if name in archive.namelist() else None
        return json.loads(zm.read_source_metadata(
            member(settings_parts["project_settings"]), member(settings_parts["model_settings"]),
            reading_request(slicer_id), member("3D/3dmodel.model"), member(settings_parts["slice_info"])))


def shape(source):
    """What must survive: palette, objects (name, part count) and plates (plater_id, name, lock and the
    names of the objects on it)."""
    objects = source["model_settings"]["objects"]
    names = {o["id"]: o["metadata"].get("name", "") for o in objects}
    plates = sorted(
        ((p["metadata"].get("plater_id", ""), p["metadata"].get("plater_name", ""), p["metadata"].get("locked", ""),
          sorted(names.get(i["metadata"].get("object_id", ""), "?") for i in p["model_instances"]))
         for p in source["model_settings"]["plates"]), key=lambda p: int(p[0]) if p[0].isdigit() else 0)
    return {"palette": palette(source["project_settings"]),
            "objects": sorted((o["metadata"].get("name", ""), len(o["parts"])) for o in objects),
            "plates": plates}


def prusa3_request(source, slot_count):
    """New native objects, one volume per source part on its extruder (or its object's)."""
    objects, next_id = [], len(source["model_settings"]["objects"]) + 2
    for index, obj in enumerate(source["model_settings"]["objects"]):
        object_extruder = int(obj["metadata"].get("extruder", "1") or 1)
        parts = []
        for part in obj["parts"]:
            extruder = int(part["metadata"].get("extruder", "0") or 0) or object_extruder
            parts.append({"part_id": next_id, "material_index": min(extruder, slot_count) - 1})
            next_id += 1
        objects.append({"model_index": index + 1, "assembly_id": index + 1, "parts": parts})
    if not objects:  # a plate-sliced export: the host's own object
        objects.append({"model_index": 1, "assembly_id": 1, "parts": [{"part_id": 2, "material_index": 0}]})
    return {"slicer_id": "PrusaSlicer", "application_version": target_version("PrusaSlicer"), "objects": objects,
            "component_inputs": {}}


def prusa3_shape(source, colours):
    """The PrusaSlicer 3 form: the first slot colours, objects as part counts; plates are beds, not read."""
    slots = [slot["preview_color"].upper() for slot in source["slots"]][:colours]
    objects = source["model_settings"]["objects"]
    return {"palette": slots,
            "objects": sorted(len(o.get("volumes", o.get("parts", []))) for o in objects),
            "plates": len(source["model_settings"]["plates"])}


def carry_prusa3(road, project_text, source, path):
    materials = source_materials(source)
    if road == "built-in":
        composed = stage("compose_project_settings", zm.compose_project_settings,
                         builtin_request("PrusaSlicer", materials))
    else:
        composed = stage("compose_project_settings", zm.compose_project_settings, json.loads(project_text),
                         explicit_request("PrusaSlicer", materials))
    project = composed["project_settings"]
    request = prusa3_request(source, len(materials))
    package = stage("compose_model_metadata", zm.compose_model_metadata, project, request)
    items = [{"assembly_id": o["assembly_id"], "object_ids": [p["part_id"] for p in o["parts"]],
              "transform": item["transform"], "properties": item["properties"]}
             for o, item in zip(request["objects"], package["build_items"])]
    write_package_members(path, package, assembly_model_xml(package["root_model"], items, MESH))
    count = stage("lib3mf", open_with_lib3mf, path)
    with zipfile.ZipFile(path) as archive:
        text = archive.read(package["settings_parts"]["project_settings"]).decode("utf-8")
        model = archive.read("3D/3dmodel.model").decode("utf-8")
    back = json.loads(stage("read_source_metadata (read back)", zm.read_source_metadata, text, "",
                            reading_request("PrusaSlicer"), model))
    expected = prusa3_shape(source, len(materials))
    expected["palette"] = [m["colour"].upper() for m in materials]
    notes = ["plates are PrusaSlicer 3 beds: not compared"] if len(source["model_settings"]["plates"]) > 1 else []
    if not source["model_settings"]["objects"]:
        expected["objects"] = [1]
        notes.append("no objects in the save: one host object")
    got = prusa3_shape(back, len(materials))
    got["plates"] = expected["plates"]
    return {"source": expected, "read_back": got, "build_items": count, "notes": notes}


def carry(target, road, project_text, settings_xml, source, path):
    """One road of a read source into one target, written to `path`: the source's shape, the shape read
    back, the build items lib3mf found and notes on the host's hand work. A refusal of the module raises
    Refused. Merged objects carry the source's root metadata as read; where the target refuses that
    identity, the host gives the target's own. A source without objects gets one host object."""
    if target == "PrusaSlicer":
        return carry_prusa3(road, project_text, source, path)
    materials = source_materials(source)
    if road == "built-in":
        composed = stage("compose_project_settings", zm.compose_project_settings, builtin_request(target, materials))
    else:
        composed = stage("compose_project_settings", zm.compose_project_settings, json.loads(project_text),
                         explicit_request(target, materials))
    project = composed["project_settings"]
    slot_count = len(project["filament_settings_id"])
    objects = source["model_settings"]["objects"]
    notes = []
    if objects:
        request = merged_request(target, source, settings_xml, source["source_root_metadata"], slot_count)
        try:
            package = stage("compose_model_metadata", zm.compose_model_metadata, project, request)
        except Refused as refused:
            if "source identity does not match target" not in refused.message:
                raise
            notes.append("identity refused as read")
            for entry in request["objects"]:
                entry["source_root_metadata"] = target_identity(target)
            package = stage("compose_model_metadata", zm.compose_model_metadata, project, request)
        model = assembly_model_xml(package["root_model"], package["build_items"], MESH)
    else:
        notes.append("no objects in the save: one host object")
        package = stage("compose_model_metadata", zm.compose_model_metadata, project, plain_request(target, slot_count))
        model = model_xml(package["root_model"], 2, MESH, "1 0 0 0 1 0 0 0 1 100 100 0", {})
    write_package_members(path, package, model)
    items = stage("lib3mf", open_with_lib3mf, path)
    back = stage("read_source_metadata (read back)", read_back, path, target, package["settings_parts"])
    return {"source": shape(source), "read_back": shape(back), "build_items": items, "notes": notes}


def outcome(carried):
    """("ok", notes) when palette, objects and plates read back as saved (a host object standing in for
    a source without objects), else ("lost", what differs)."""
    expected, got = dict(carried["source"]), carried["read_back"]
    objects = len(expected["objects"])
    if not objects:
        expected["objects"], expected["plates"] = got["objects"], got["plates"]
    lost = [f"{key}: {expected[key]} -> {got[key]}" for key in ("palette", "objects", "plates")
            if expected[key] != got[key]]
    if carried["build_items"] != max(objects, 1):
        lost.append(f"build items: {carried['build_items']}")
    return ("lost", "; ".join(lost)) if lost else ("ok", "; ".join(carried["notes"]))
