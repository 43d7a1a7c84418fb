#!/usr/bin/env python3
"""Times the explicit composition of a saved project against patch_wipe_tower on the same project.

    python bench/bench_composition.py [--runs N] [--module-dir DIR]

The project is the saved-project fixture of tests/project_settings (576 settings, one value per
slot in every per-slot array of the target's rules), grown to 16 and 64 slots and to ten times its
scalar settings. Each line gives the medians of both calls in the same run and their ratio; the
per-setting and per-slot figures show whether the composition stays linear.
"""
import argparse
import json
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "bench"))
sys.path.insert(0, str(ROOT / "tests" / "project_settings"))

from bench_functions import median_ms  # noqa: E402
from bench_module import import_module


def request_for(base, material_mode, slots):
    request = {**base, "material_mode": material_mode, "filament_colour": ["#112233", "#445566"],
               "process_settings": {"layer_height": "0.16"}, "wipe_tower_x": ["120"], "wipe_tower_y": ["200"],
               "project_preset_name": "Zorvik 0.16mm"}
    if material_mode == "target_native_preset":
        request["material_uids"] = (["material:petg", "material:pla", "material:pla", "material:abs"] * slots)[:slots]
    return request


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=21, help="timed runs per case (median reported)")
    parser.add_argument("--budget", type=float, default=3.0, help="seconds per case before stopping early")
    parser.add_argument("--module-dir", help="directory holding the built module and its data")
    parser.add_argument("--slicers", default="BambuStudio", help="comma-separated slicer ids, or 'all'")
    args = parser.parse_args()
    zm = import_module(args.module_dir)
    from saved_projects import TARGET_FILES, saved_project

    slicers = sorted(TARGET_FILES) if args.slicers == "all" else args.slicers.split(",")
    print(f"{'case':<58} {'compose':>9} {'patch':>8} {'ratio':>6} {'us/key':>7} {'us/slot':>8}")
    for slicer in slicers:
        for slots, scale in ((4, 1), (16, 1), (64, 1), (4, 10), (64, 10)):
            target, base, project = saved_project(slicer, slots=slots, scale=scale)
            project_text = json.dumps(project)
            settings = json.dumps({"enabled": True, "positions": [{"plate_index": 0, "x_mm": 120, "y_mm": 200}]})
            dialect = json.dumps(target["package_dialect"]["wipe_tower"])
            patch_ms, _ = median_ms(lambda: zm.patch_wipe_tower(project_text, settings, dialect), args.runs, args.budget)
            for mode in ("preserve_template", "target_native_preset"):
                request_text = json.dumps(request_for(base, mode, slots))
                compose_ms, _ = median_ms(lambda: zm.compose_project_settings(project_text, request_text),
                                          args.runs, args.budget)
                name = f"{slicer} {mode} {slots} slots x{scale} ({len(project)} keys)"
                print(f"{name:<58} {compose_ms:9.3f} {patch_ms:8.3f} {compose_ms / patch_ms:6.2f} "
                      f"{compose_ms * 1000 / len(project):7.2f} {compose_ms * 1000 / slots:8.1f}", flush=True)


if __name__ == "__main__":
    main()
