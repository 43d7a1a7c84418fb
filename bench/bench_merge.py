#!/usr/bin/env python3
"""Times merging saved projects into one palette against composing one of them.

    python bench/bench_merge.py [--runs N] [--module-dir DIR] [--slicer ID]

Each source is the 16-slot saved-project fixture of tests/project_settings; 2, 8 and 16 sources
map all their slots to distinct output slots (32, 128 and 256 merged slots, the cap), and 32
sources map 8 slots each (256). The baseline composes one 16-slot source on the same road
(target_binding, preserve_template) in the same run. The per-slot-setting figure divides the
time by merged slots x settings: it stays flat when the merge is linear apart from the flush
matrix, whose cells grow with the square of the merged slots.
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


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--budget", type=float, default=5.0)
    parser.add_argument("--module-dir")
    parser.add_argument("--slicer", default="BambuStudio")
    args = parser.parse_args()
    zm = import_module(args.module_dir)
    from saved_projects import saved_project

    target, request, project = saved_project(args.slicer, slots=16)
    request = {**request, "material_mode": "preserve_template"}
    one_ms, _ = median_ms(lambda: zm.compose_project_settings(json.dumps(project), json.dumps(request)),
                          args.runs, args.budget)
    print(f"one 16-slot source: {one_ms:.1f} ms ({len(project)} settings)")
    print(f"{'sources':>7} {'slots':>6} {'merge ms':>9} {'ratio':>6} {'ns/slot-setting':>16}")
    for count, per_source in ((2, 16), (8, 16), (16, 16), (32, 8)):
        sources = []
        for k in range(count):
            slots = [{"source_slot_id": k * per_source + s, "source_slot_index": s, "slot_name": "s%d" % s,
                      "material_id": "m%d" % (k * per_source + s),
                      "preview_color": "#%06X" % (k * per_source + s)} for s in range(per_source)]
            entry = {"source_id": "s%d" % k, "slots": slots}
            if k:
                entry["project_settings"] = project
            sources.append(entry)
        merged = json.dumps({**request, "merge_sources": sources})
        text = json.dumps(project)
        merge_ms, _ = median_ms(lambda: zm.compose_project_settings(text, merged), args.runs, args.budget)
        total = count * per_source
        print(f"{count:>7} {total:>6} {merge_ms:>9.1f} {merge_ms / one_ms:>6.1f} "
              f"{merge_ms * 1e6 / (total * len(project)):>16.0f}")


if __name__ == "__main__":
    main()
