#!/usr/bin/env python3
"""Development tool: carries every real saved project into every other target, as a host would.

    ZORVIK_MODULE_DIR=build/test/python python scripts/measure/real_saves_roundtrip.py <reference folder> [-v]

For each save under <reference folder>/projects/ written by one of the targets' slicers (or a fork that
saves in its format), the script reads it with the source readers, then for every other target but
PrusaSlicer 3 composes project settings on the built-in road (the target's first machine, the save's
palette) and on the explicit road (the save's own project, hardware_mode "auto"), composes the metadata
members for the save's objects (a merged request with the save's own model settings; a save without
objects gets one host object on a plain request), writes a .3mf (one small cube per part), opens it with
lib3mf and reads it back with the source readers. A pair passes when the palette (colours and material
types), the objects (names, part counts) and the plates (plater_id, objects on each) read back as saved.

The merged request gives each object its source's root metadata as read; a target whose identity the
save does not carry refuses it, so the script repeats the composition with the target's own identity
(the host's hand work) and reports both. It prints one line per pair and counts per cause. CI never
runs this.
"""
import collections
import json
import os
import re
import sys
import tempfile
import traceback
import xml.etree.ElementTree as ET
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "scripts"))
if os.environ.get("ZORVIK_MODULE_DIR"):
    sys.path.insert(0, os.environ["ZORVIK_MODULE_DIR"])

import lib3mf  # noqa: E402
import zorvik_metadata as zm  # noqa: E402
from three_mf import assembly_model_xml, cube_mesh, model_xml, write_package_members  # noqa: E402

# The reading target of each family of saves (folder prefix), and the targets carried into.
FAMILIES = [
    ("bambustudio-", "BambuStudio"), ("orcaslicer-", "OrcaSlicer"), ("qidistudio-", "QIDIStudio"),
    ("elegooslicer-", "ElegooSlicer"), ("anycubicslicernext-", "AnycubicSlicerNext"),
    ("flashstudio-", "FlashStudio"), ("orca-flashforge-", "FlashStudio"), ("snapmakerorca-", "SnapmakerOrca"),
]
TARGETS = ["BambuStudio", "OrcaSlicer", "QIDIStudio", "ElegooSlicer", "AnycubicSlicerNext", "FlashStudio",
           "SnapmakerOrca"]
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
    except (ValueError, RuntimeError, IndexError, KeyError) as error:
        raise Refused(name, str(error).splitlines()[0][:240]) from error


def reading_request(slicer_id):
    return json.dumps({"slicer_id": slicer_id, "application_version": ""})


def closed_model_head(text):
    """The kept 3D model excerpt, cut before its resources and closed, so its root metadata reads."""
    head = text.split("<resources", 1)[0]
    return head + "<resources/><build/></model>\n" if "<model" in head else None


def read_save(folder, slicer_id):
    meta = folder / "Metadata"
    project = (meta / "project_settings.config").read_text(encoding="utf-8")
    settings = (meta / "model_settings.config").read_text(encoding="utf-8")
    slice_info = meta / "slice_info.config"
    model = folder / "3D" / "3dmodel.model.head200"
    source = json.loads(zm.read_source_metadata(
        project, settings, reading_request(slicer_id),
        closed_model_head(model.read_text(encoding="utf-8")) if model.exists() else None,
        slice_info.read_text(encoding="utf-8") if slice_info.exists() else None))
    return project, settings, source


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
    machine = zm.list_machines(slicer_id)["sources"][0]
    request = {"project_source": "zorvik_native", "slicer_id": slicer_id,
               "application_version": target_version(slicer_id), "machine_uid": machine["machine_uid"],
               "nozzle_uid": machine["nozzle_uid"], "source_materials": materials}
    return request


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


def read_back(path, slicer_id):
    with zipfile.ZipFile(path) as archive:
        def member(name):
            return archive.read(name).decode("utf-8") if name in archive.namelist() else None
        settings_path = "Metadata/model_settings.config"
        return json.loads(zm.read_source_metadata(
            member("Metadata/project_settings.config"), member(settings_path), reading_request(slicer_id),
            member("3D/3dmodel.model"), member("Metadata/slice_info.config")))


def shape(source):
    """What must survive: palette, objects (name, part count) and plates (plater_id, object names)."""
    objects = source["model_settings"]["objects"]
    names = {o["id"]: o["metadata"].get("name", "") for o in objects}
    plates = sorted(
        ((p["metadata"].get("plater_id", ""),
          sorted(names.get(i["metadata"].get("object_id", ""), "?") for i in p["model_instances"]))
         for p in source["model_settings"]["plates"]), key=lambda p: int(p[0]) if p[0].isdigit() else 0)
    return {"palette": palette(source["project_settings"]),
            "objects": sorted((o["metadata"].get("name", ""), len(o["parts"])) for o in objects),
            "plates": plates}


def carry(folder, family, target, road, project_text, settings_xml, source, workdir):
    """One road of one save into one target; returns (outcome, detail)."""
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
        package = stage("compose_model_metadata", zm.compose_model_metadata, project, plain_request(target, slot_count))
        model = model_xml(package["root_model"], 2, MESH, "1 0 0 0 1 0 0 0 1 100 100 0", {})
    path = workdir / f"{folder.name}-{target}-{road}.3mf"
    write_package_members(path, package, model)
    items = stage("lib3mf", open_with_lib3mf, path)
    back = stage("read_source_metadata (read back)", read_back, path, target)
    expected, got = shape(source), shape(back)
    if not objects:
        expected["objects"], expected["plates"] = got["objects"], got["plates"]  # the host's own object
        notes.append("no objects in the save: one host object")
    lost = [key for key in ("palette", "objects", "plates") if expected[key] != got[key]]
    if items != max(len(objects), 1):
        lost.append(f"build items {items}")
    if lost:
        return "lost", "; ".join(f"{key}: {expected.get(key)} -> {got.get(key)}" if key in expected else key
                                 for key in lost)
    return "ok", "; ".join(notes)


def main(argv):
    verbose = "-v" in argv
    reference = Path(next(a for a in argv[1:] if not a.startswith("-")))
    folders = sorted(p for p in (reference / "projects").iterdir() if p.is_dir())
    counts = collections.Counter()
    causes = collections.Counter()
    per_family = collections.defaultdict(collections.Counter)
    per_target = collections.defaultdict(collections.Counter)
    with tempfile.TemporaryDirectory() as temp:
        workdir = Path(temp)
        for folder in folders:
            family = next((slicer for prefix, slicer in FAMILIES if folder.name.startswith(prefix)), None)
            if family is None:
                print(f"{folder.name}: not a target family, skipped")
                continue
            try:
                project_text, settings_xml, source = read_save(folder, family)
            except (OSError, ValueError, RuntimeError) as error:
                print(f"{folder.name}: source read refused: {error}")
                counts["source read refused"] += 1
                continue
            print(f"{folder.name} ({family}, {len(source['slots'])} slots, "
                  f"{len(source['model_settings']['objects'])} objects, "
                  f"{len(source['model_settings']['plates'])} plates)")
            for target in TARGETS:
                if target == family:
                    continue
                for road in ("built-in", "explicit"):
                    try:
                        outcome, detail = carry(folder, family, target, road, project_text, settings_xml, source,
                                                workdir)
                        cause = outcome if outcome == "ok" else f"lost: {detail.split(':')[0]}"
                    except Refused as refused:
                        outcome, detail = "refused", str(refused)
                        cause = f"refused at {refused.stage}: {re.sub(r'[0-9]+', 'N', refused.message)[:150]}"
                    except Exception as error:  # a crash of the script itself is reported, not hidden
                        outcome, detail = "error", "".join(traceback.format_exception_only(error)).strip()
                        cause = "script error: " + detail[:120]
                    counts[outcome] += 1
                    causes[cause] += 1
                    per_family[family][outcome] += 1
                    per_target[(target, road)][outcome] += 1
                    if verbose or outcome != "ok":
                        print(f"  -> {target:<19} {road:<8} {outcome}: {detail}")
                    else:
                        print(f"  -> {target:<19} {road:<8} ok{' (' + detail + ')' if detail else ''}")
    print("\npairs:", dict(counts))
    print("\nby cause:")
    for cause, number in causes.most_common():
        print(f"  {number:4}  {cause}")
    print("\nby source family:")
    for family, outcome in sorted(per_family.items()):
        print(f"  {family:<19} {dict(outcome)}")
    print("\nby target and road:")
    for (target, road), outcome in sorted(per_target.items()):
        print(f"  {target:<19} {road:<8} {dict(outcome)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
