#!/usr/bin/env python3
"""Times the source-material composition against the explicit road on the same project.

    python bench/bench_source_materials.py [--runs N] [--module-dir DIR]

The project is the real-size Bambu-family source fixture of tests/source_materials (about 550
settings), grown to 16 and 64 slots and to ten times its scalar settings. Each line composes it
into BambuStudio with hardware_mode "preserve_source" (a palette of 4 or of every slot, compact
layout) and, in the same run, through the explicit target_binding road that keeps its materials;
the per-key and per-slot-key figures show whether the composition stays linear in slots x settings
(the flush matrix is the only square term).
"""
import argparse
import json
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "bench"))
sys.path.insert(0, str(ROOT / "tests" / "source_materials"))

from bench_functions import median_ms  # noqa: E402
import project_fixtures as fx  # noqa: E402
from bench_module import import_module

TARGET = {"slicer_id": "BambuStudio", "application_version": "02.08.02.61"}
TYPES = ["PLA", "PETG", "ABS", "TPU"]


def scaled_project(slots, scale):
    project = fx.source_project("bambu", slots)
    scalars = {key: value for key, value in project.items() if isinstance(value, str)}
    for copy in range(1, scale):
        project.update({f"{key}_{copy}": value for key, value in scalars.items()})
    return project


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=21, help="timed runs per case (median reported)")
    parser.add_argument("--budget", type=float, default=3.0, help="seconds per case before stopping early")
    parser.add_argument("--module-dir", help="directory holding the built module and its data")
    args = parser.parse_args()
    zm = import_module(args.module_dir)

    explicit_request = json.dumps({**TARGET, "machine_uid": "bambu:x1c", "nozzle_uid": "nozzle:0.4mm",
                                   "build_plate_uid": "build_plate:textured_pei", "material_mode": "preserve_template"})
    print(f"{'case':<46} {'source':>9} {'explicit':>9} {'ratio':>6} {'us/key':>7} {'ns/slot-key':>12}")
    for slots, palette_slots, scale in ((4, 4, 1), (16, 4, 1), (16, 16, 1), (64, 4, 1), (64, 64, 1),
                                        (16, 4, 10), (64, 64, 10)):
        project = scaled_project(slots, scale)
        project_text = json.dumps(project)
        request = json.dumps({**TARGET, "hardware_mode": "preserve_source", "filament_slot_mode": "compact",
                              "source_materials": fx.palette([TYPES[i % 4] for i in range(palette_slots)])})
        source_ms, _ = median_ms(lambda: zm.compose_project_settings(project_text, request), args.runs, args.budget)
        explicit_ms, _ = median_ms(lambda: zm.compose_project_settings(project_text, explicit_request),
                                   args.runs, args.budget)
        name = f"{slots} slots -> {palette_slots} x{scale} ({len(project)} keys)"
        print(f"{name:<46} {source_ms:9.3f} {explicit_ms:9.3f} {source_ms / explicit_ms:6.2f} "
              f"{source_ms * 1000 / len(project):7.2f} {source_ms * 1e6 / (len(project) * slots):12.1f}", flush=True)


if __name__ == "__main__":
    main()
