#!/usr/bin/env python3
"""Times each dictionary overload of compose_project_settings against its text overload, and the queries
that answer with dictionaries.

    python bench/bench_dictionaries.py [--rounds N] [--module-dir DIR]

The inputs are the saved-project fixture of tests/project_settings (631 settings) at 16 and 64
slots: the explicit road keeping the template's materials, the auto road, the built-in road with a
palette of as many slots, and two saved projects merged. The text overload is timed on texts written
beforehand, so the difference is what the dictionary road costs on top of the composition: reading
the dictionaries and building the result's dictionaries. Both are timed round by round in the same
run, in the thread's CPU time: on a machine shared with builds, wall time mostly measures the
scheduler. The queries have no text twin but list_machines (native_project_source_catalog); compare
builds with --module-dir.
"""
import argparse
import json
import statistics
import sys
import time
from pathlib import Path
from bench_module import import_module

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "project_settings"))


def interleaved_ms(calls, rounds):
    """Median CPU ms of each call, the calls taking turns in every round after one untimed round."""
    times = [[] for _ in calls]
    for round_number in range(rounds + 1):
        for call, spent in zip(calls, times):
            begin = time.thread_time()
            call()
            if round_number:
                spent.append(time.thread_time() - begin)
    return [statistics.median(spent) * 1000.0 for spent in times]


def cases(saved_project, two_sources):
    """(name, project or None, request) of every road at both sizes."""
    for slots in (16, 64):
        _, request, project = saved_project("BambuStudio", slots=slots)
        identity = {key: request[key] for key in ("slicer_id", "application_version", "machine_uid", "nozzle_uid")}
        palette = [{"material_type": ["PLA", "ABS"][k % 2], "colour": "#%06X" % (k * 0x0F0F0F)} for k in range(slots)]
        yield f"explicit, {slots} slots", project, {**request, "material_mode": "preserve_template"}
        yield f"auto, {slots} slots", project, {**identity, "hardware_mode": "auto", "source_materials": palette[:4]}
        yield f"built-in, {slots} slots", None, {**identity, "project_source": "zorvik_native",
                                                 "source_materials": palette}
    _, request, source, _ = two_sources("BambuStudio")
    yield "merge, two 4-slot projects", source, request


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=21, help="timed rounds per case (median reported)")
    parser.add_argument("--module-dir", help="directory holding the built module and its data")
    args = parser.parse_args()
    zm = import_module(args.module_dir)
    from saved_projects import saved_project
    from test_merge_sources import two_sources

    print(f"{'road':<30} {'dict ms':>8} {'text ms':>8} {'dict - text':>12}")
    for name, project, request in cases(saved_project, two_sources):
        request_text = json.dumps(request)
        if project is None:
            calls = [lambda: zm.compose_project_settings(request), lambda: zm.compose_project_settings(request_text)]
        else:
            project_text = json.dumps(project)
            calls = [lambda: zm.compose_project_settings(project, request),
                     lambda: zm.compose_project_settings(project_text, request_text)]
        dict_ms, text_ms = interleaved_ms(calls, args.rounds)
        print(f"{name:<30} {dict_ms:8.2f} {text_ms:8.2f} {dict_ms - text_ms:+12.2f}", flush=True)

    _, request, _ = saved_project("BambuStudio")
    identity = {key: request[key] for key in ("slicer_id", "application_version", "machine_uid", "nozzle_uid")}
    palette = [{"material_type": ["PLA", "ABS"][k % 2], "colour": "#%06X" % (k * 0x0F0F0F)} for k in range(16)]
    materials = {**identity, "project_source": "zorvik_native", "source_materials": palette}
    queries = {
        "list_project_options": (lambda: zm.list_project_options(identity), None),
        "resolve_project_materials, 16": (lambda: zm.resolve_project_materials(materials), None),
        "list_native_fields": (lambda: zm.list_native_fields("BambuStudio"), None),
        "list_machines": (lambda: zm.list_machines("BambuStudio"),
                          lambda: zm.native_project_source_catalog("BambuStudio")),
    }
    for name, (query, text) in queries.items():
        figures = interleaved_ms([query, text] if text else [query], args.rounds)
        text_figure = f"{figures[1]:8.2f} {figures[0] - figures[1]:+12.2f}" if text else ""
        print(f"{name:<30} {figures[0]:8.2f} {text_figure}", flush=True)


if __name__ == "__main__":
    main()
