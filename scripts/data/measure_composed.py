#!/usr/bin/env python3
"""Development check, not run by CI: how close a built-in composition comes to real saves.

    python scripts/data/measure_composed.py REFERENCE_PROJECTS_DIR [--module-dir DIR]

For each target but PrusaSlicer, composes a 4-slot built-in project for each packaged machine and
compares it with every real project_settings.config of that slicer in the reference folder
(folders named after the slicer): the share of the save's keys the composed project holds, and
the share it holds in the same value shape (text, fixed array, or per-slot array of the same
width). Prints one line per target: the worst and the mean over its saves.
"""
import argparse
import json
import os
import statistics
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
FOLDER_PREFIXES = {
    "BambuStudio": ("bambustudio-",), "OrcaSlicer": ("orcaslicer-",), "QIDIStudio": ("qidistudio-",),
    "ElegooSlicer": ("elegooslicer-",), "AnycubicSlicerNext": ("anycubicslicernext-",),
    "FlashStudio": ("flashstudio-", "orca-flashforge-"), "SnapmakerOrca": ("snapmakerorca-",),
}
PALETTE = [{"material_type": kind, "colour": colour} for kind, colour in
           (("PLA", "#C12E1F"), ("PLA", "#FFFFFF"), ("PETG", "#161616"), ("PLA", "#0A2989"))]


def same_shape(real, real_slots, composed, composed_slots):
    """Both text, or both arrays of one length, or both per-slot arrays of one width."""
    if isinstance(real, list) != isinstance(composed, list):
        return False
    if not isinstance(real, list):
        return type(real) is type(composed)
    if len(real) == len(composed):
        return True
    return (len(real) % real_slots == 0 and len(composed) % composed_slots == 0
            and len(real) // real_slots == len(composed) // composed_slots)


def slot_count(project):
    return len(project.get("filament_settings_id") or []) or 1


def compare(real, composed):
    real_slots, composed_slots = slot_count(real), slot_count(composed)
    present = [key for key in real if key in composed]
    same = [key for key in present if same_shape(real[key], real_slots, composed[key], composed_slots)]
    return len(present) / len(real), len(same) / len(real), sorted(set(real) - set(composed)), \
        sorted(set(present) - set(same))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("projects", type=Path)
    parser.add_argument("--module-dir")
    parser.add_argument("--missing", action="store_true", help="list the keys the composition lacks")
    args = parser.parse_args()
    module_dir = args.module_dir or os.environ.get("ZORVIK_MODULE_DIR") or str(ROOT / "build" / "test" / "python")
    sys.path.insert(0, module_dir)
    import zorvik_metadata as zm

    for target in zm.list_targets()["targets"]:
        slicer = target["slicer_id"]
        if slicer not in FOLDER_PREFIXES:
            continue
        saves = [json.loads((folder / "Metadata" / "project_settings.config").read_text(encoding="utf-8-sig"))
                 for folder in sorted(args.projects.iterdir())
                 if folder.name.startswith(FOLDER_PREFIXES[slicer])
                 and (folder / "Metadata" / "project_settings.config").exists()]
        for source in zm.list_machines(slicer, target["application_version"])["sources"]:
            request = {"project_source": "zorvik_native", "slicer_id": slicer,
                       "application_version": target["application_version"], "machine_uid": source["machine_uid"],
                       "nozzle_uid": source["nozzle_uid"], "source_materials": PALETTE}
            label = f"{slicer} {source['machine_uid']} {source['nozzle_uid']}"
            try:
                composed = zm.compose_project_settings(request)["project_settings"]
            except ValueError as error:
                print(f"{label:<48} refused: {error}")
                continue
            if not saves:
                print(f"{label:<48} {len(composed)} keys; no real save of this slicer to compare with")
                continue
            results = [compare(real, composed) for real in saves]
            keys = [r[0] for r in results]
            shapes = [r[1] for r in results]
            print(f"{label:<48} {len(composed):>4} keys  keys held: min {min(keys):6.1%} mean "
                  f"{statistics.mean(keys):6.1%}  same shape: min {min(shapes):6.1%} mean {statistics.mean(shapes):6.1%}"
                  f"  ({len(saves)} saves)")
            if args.missing:
                print("    missing:", " ".join(sorted({key for r in results for key in r[2]})))
                print("    other shape:", " ".join(sorted({key for r in results for key in r[3]})))


if __name__ == "__main__":
    main()
