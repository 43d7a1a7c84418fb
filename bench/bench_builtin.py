#!/usr/bin/env python3
"""Times the built-in composition against list_project_options on the same source.

    python bench/bench_builtin.py [--runs N] [--module-dir DIR]

For every packaged source of every target but PrusaSlicer (PrusaSlicer 3's built-in road is timed
against its own options query too), composes a 4-slot and a 16-slot palette from the packaged
native presets and times list_project_options on the same machine and nozzle in the same run: both
read the same target document, canonical data and profile files, so the ratio shows what the
composition itself costs. A third column times reading the target document alone
(metadata_target), to show how much of both is parsing the packaged files.
"""
import argparse
import json
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "bench"))

from bench_functions import median_ms  # noqa: E402
from bench_module import import_module

KINDS = ["PLA", "PETG", "ABS", "TPU"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=15, help="timed runs per case (median reported)")
    parser.add_argument("--budget", type=float, default=2.0, help="seconds per case before stopping early")
    parser.add_argument("--module-dir", help="directory holding the built module and its data")
    args = parser.parse_args()
    zm = import_module(args.module_dir)

    print(f"{'source':<52} {'slots':>5} {'compose':>9} {'options':>9} {'ratio':>6} {'target':>8}")
    for target in zm.list_targets()["targets"]:
        slicer, version = target["slicer_id"], target["application_version"]
        for source in zm.list_machines(slicer, version)["sources"]:
            base = {"slicer_id": slicer, "application_version": version, "machine_uid": source["machine_uid"],
                    "nozzle_uid": source["nozzle_uid"]}
            options_text = json.dumps(base)
            for slots in (4, 16):
                palette = [{"material_type": KINDS[k % 2] if slicer != "PrusaSlicer" else "PLA",
                            "colour": "#%06X" % (k * 0x0F0F0F)} for k in range(slots)]
                if slicer == "PrusaSlicer":
                    if slots > 4:
                        continue  # the packaged PrusaSlicer machines have one material slot
                    palette = palette[:1]
                request = json.dumps({**base, "project_source": "zorvik_native", "source_materials": palette})
                try:
                    compose_ms, _ = median_ms(lambda: zm.compose_project_settings(request), args.runs, args.budget)
                except ValueError as error:
                    print(f"{slicer + ' ' + source['machine_uid'] + ' ' + source['nozzle_uid']:<52} {slots:>5} "
                          f"refused: {str(error)[:60]}")
                    continue
                options_ms, _ = median_ms(lambda: zm.list_project_options(json.loads(options_text)), args.runs,
                                          args.budget)
                target_ms, _ = median_ms(lambda: zm.metadata_target(slicer), args.runs, args.budget)
                label = f"{slicer} {source['machine_uid']} {source['nozzle_uid']}"
                print(f"{label:<52} {len(palette):>5} {compose_ms:>8.2f}m {options_ms:>8.2f}m "
                      f"{compose_ms / options_ms:>6.2f} {target_ms:>7.2f}m")


if __name__ == "__main__":
    main()
