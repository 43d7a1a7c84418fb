#!/usr/bin/env python3
"""Times the module's functions on realistic inputs and on scaled ones.

Prints one line per case: the median of N timed runs (after one untimed warm-up) in
milliseconds, and for scaling cases the time per unit of the scaled quantity, so a
super-linear step shows as a growing per-unit figure.

    python bench/bench_functions.py [--runs N] [--filter TEXT] [--module-dir DIR]

The module is imported from --module-dir, else $ZORVIK_MODULE_DIR, else build/test/python
(what scripts/test.sh builds). The realistic project settings are flattened from a packaged
machine, process and filament profile set under zorvik_metadata_data/native_project_sources
and padded to a real project's size. Profile-chain cases run in a child interpreter against a
crafted data directory beside a copy of the module, and time the calls inside that child.
Plain Python only: no packages besides the module itself.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from bench_module import import_module

ROOT = Path(__file__).resolve().parent.parent
SLICER = "BambuStudio"
VERSION = "02.08.02.61"
MACHINE_UID = "bambu:x1c"
# A saved BambuStudio project holds about this many settings; the packaged profiles hold fewer.
REAL_PROJECT_KEYS = 600
SPILLAGE_LINE = "G1 E2 F300 ; Compensate for filament spillage during waiting temperature"
# Profiles nested on one chain that the module accepts.
MAX_CHAIN_DEPTH = 48

# ---------------------------------------------------------------------------- timing


def median_ms(function, runs, budget_s):
    """Median wall time of `function` in ms; stops early once `budget_s` is spent (3 runs at least)."""
    function()  # warm-up: first imports, page faults, file cache
    times = []
    started = time.perf_counter()
    while len(times) < runs:
        begin = time.perf_counter()
        function()
        times.append(time.perf_counter() - begin)
        if len(times) >= 3 and time.perf_counter() - started > budget_s:
            break
    return statistics.median(times) * 1000.0, len(times)


class Bench:
    def __init__(self, runs, budget_s, name_filter):
        self.runs = runs
        self.budget_s = budget_s
        self.name_filter = name_filter

    def wanted(self, name):
        return self.name_filter is None or self.name_filter in name

    @staticmethod
    def report(name, ms, runs, units=None, unit_name=None, note=""):
        line = f"{name:<62} {ms:10.3f} ms  (n={runs})"
        if units:
            line += f"  {ms * 1000.0 / units:9.3f} us/{unit_name}"
        print(line + (f"  {note}" if note else ""), flush=True)

    def case(self, name, function, units=None, unit_name=None):
        if not self.wanted(name):
            return
        try:
            ms, runs = median_ms(function, self.runs, self.budget_s)
        except Exception as error:  # a function not built yet, or refused input
            print(f"{name:<62} {type(error).__name__}: {str(error)[:70]}", flush=True)
            return
        self.report(name, ms, runs, units, unit_name)


# ---------------------------------------------------------------------------- inputs


def flatten_profile(sources_root, references, path, depth=0):
    """A native profile with its parent chain and includes applied, as the module resolves it."""
    if depth > MAX_CHAIN_DEPTH:
        raise ValueError(f"profile chain too deep at {path}")
    profile = json.loads((sources_root / path).read_text(encoding="utf-8"))
    edges = references.get(path, {})
    flat = {}
    if profile.get("inherits"):
        flat.update(flatten_profile(sources_root, references, edges["inherits:" + profile["inherits"]], depth + 1))
    includes = profile.get("include") or []
    for name in [includes] if isinstance(includes, str) else includes:
        flat.update(flatten_profile(sources_root, references, edges["include:" + name], depth + 1))
    flat.update(profile)
    return flat


def slot_value(value):
    """The first element of a per-slot array, or the value itself."""
    return value[0] if isinstance(value, list) and value else value


class RealProject:
    """Project settings built from the packaged X1C 0.4 machine, its default process and its filaments."""

    def __init__(self, data_dir):
        sources_root = data_dir / "native_project_sources"
        index = json.loads((sources_root / "source-index.json").read_text(encoding="utf-8"))
        references = index["references"]
        source = next(s for s in index["sources"] if s["slicer_id"] == SLICER and s["machine_uid"] == MACHINE_UID)
        process_path = next(
            o["path"] for o in source["print_profile_options"] if o["name"] == source["default_print_profile_name"]
        )
        self.machine = flatten_profile(sources_root, references, source["machine_profile_path"])
        self.process = flatten_profile(sources_root, references, process_path)
        self.filaments = [
            flatten_profile(sources_root, references, o["path"]) for o in source["filament_profile_options"] if "path" in o
        ]
        target = json.loads((data_dir / "translations" / "targets" / "bambu-studio-02.08.02.61.json").read_text())
        self.dialect = target["package_dialect"]["wipe_tower"]

    def settings(self, slots=4, plates=1, extra_keys=0, difference_keys=0, gcode_lines=0):
        """One project settings document; `extra_keys` beyond the real size, `difference_keys` in the process entry."""
        project = {}
        for profile in (self.machine, self.process):
            project.update(profile)
        filament_keys = sorted({key for filament in self.filaments for key in filament})
        for key in filament_keys:
            project[key] = [
                str(slot_value(self.filaments[slot % len(self.filaments)].get(key, ""))) for slot in range(slots)
            ]
        for key in ("inherits", "include", "type", "instantiation", "setting_id"):
            project.pop(key, None)
        project["name"] = "project_settings"
        project["from"] = "project"
        project["version"] = VERSION
        project["filament_settings_id"] = [
            self.filaments[slot % len(self.filaments)]["name"] for slot in range(slots)
        ]
        project["wipe_tower_x"] = [str(165 + plate % 7) for plate in range(plates)]
        project["wipe_tower_y"] = [str(250 - plate % 5) for plate in range(plates)]
        # Pad to a real project's size with settings of the usual two shapes: text and per-slot arrays.
        padding = max(0, REAL_PROJECT_KEYS - len(project)) + extra_keys
        for number in range(padding):
            key = f"zz_bench_setting_{number:07d}"
            project[key] = ["0.4"] * slots if number % 4 == 0 else f"{number % 100}"
        process_entry = ";".join(sorted(self.process)[:12] + [f"zz_bench_diff_{n:07d}" for n in range(difference_keys)])
        project["different_settings_to_system"] = (
            [process_entry] + ["filament_max_volumetric_speed;nozzle_temperature"] * slots + ["printable_area"]
        )
        if gcode_lines:
            project["change_filament_gcode"] = long_gcode(gcode_lines)
        return project


def long_gcode(lines):
    """Filament-change G-code with a spillage line in every tenth line, half of them already marked."""
    out = []
    for number in range(lines):
        if number % 10 == 5:
            marked = number % 20 == 5
            if marked:
                out.append("; FLUSH_START")
            out.append(SPILLAGE_LINE)
            if marked:
                out.append("; FLUSH_END")
        else:
            out.append(f"G1 X{number % 250}.5 Y{number % 200}.25 E0.0{number % 9} F{1200 + number % 600}")
    return "\n".join(out) + "\n"


def wipe_settings(plates):
    return {
        "enabled": True,
        "width_mm": 35,
        "rotation_deg": 0,
        "wall_type": "rib",
        "positions": [{"plate_index": p, "x_mm": 150.5 + p % 3, "y_mm": -0.0 if p == 0 else 220.25} for p in range(plates)],
    }


def nested(levels, leaf):
    """An array nested `levels` deep around `leaf`."""
    value = leaf
    for _ in range(levels):
        value = [value]
    return value


def registry_options(slots, kind="compatibility"):
    return {
        "project_template_kind": kind,
        "slicer_id": SLICER,
        "source_version": "02.09.00.10",
        "legacy_nozzle_size": "0.4",
        "registry_nozzle_size": "0.6",
        "slot_count": slots,
    }


def machine_registry_options(real, slots):
    protected = {key: real.process[key] for key in sorted(real.process)[:40] if key not in ("name", "inherits")}
    return {
        "protected_process_settings": protected,
        "line_width_settings": {"line_width": "0.42", "outer_wall_line_width": "0.42", "inner_wall_line_width": "0.45"},
        "source_profile_name": "Bambu Lab X1 Carbon 0.4 nozzle",
        "slot_count": slots,
        "slicer_id": SLICER,
        "source_version": VERSION,
        "nozzle_size": "0.4",
    }


# ---------------------------------------------------------------------------- packaged data


def bench_packaged(bench, zm):
    bench.case("list_targets", zm.list_targets)
    targets = zm.list_targets()["targets"]
    for target in targets:
        slicer, version = target["slicer_id"], target["application_version"]
        bench.case(f"list_machines {slicer}", lambda: zm.list_machines(slicer, version))
    for target in targets:
        slicer, version = target["slicer_id"], target["application_version"]
        bench.case(f"list_native_fields {slicer}", lambda: zm.list_native_fields(slicer, version))
    for target in targets:
        slicer = target["slicer_id"]
        bench.case(f"native_project_source_catalog {slicer}", lambda: zm.native_project_source_catalog(slicer))
    for target in targets:
        slicer, version = target["slicer_id"], target["application_version"]
        sources = zm.list_machines(slicer, version)["sources"] if slicer != "PrusaSlicer" else []
        if sources:
            request = {"slicer_id": slicer, "application_version": version,
                       "machine_uid": sources[0]["machine_uid"], "nozzle_uid": sources[0]["nozzle_uid"]}
            bench.case(f"list_project_options {slicer} {sources[0]['machine_uid']}",
                       lambda: zm.list_project_options(request))
    bench.case("metadata_target BambuStudio", lambda: zm.metadata_target(SLICER))
    bench.case("metadata_resource_specs BambuStudio", lambda: zm.metadata_resource_specs(SLICER))
    # The binding looks up the six template-import targets before the operation runs.
    bench.case("detect_template_source (its six target lookups)",
               lambda: unless_unavailable(zm.detect_template_source, None, None))


def bench_real_project(bench, zm, real):
    dialect = json.dumps(real.dialect)
    for slots in (4, 16):
        project = real.settings(slots=slots, plates=64)
        text = json.dumps(project)
        label = f"{len(project)} keys, {slots} slots"
        for plates in (1, 64):
            settings = json.dumps(wipe_settings(plates))
            bench.case(f"patch_wipe_tower {label}, {plates} plates", lambda: zm.patch_wipe_tower(text, settings, dialect))
        registry = json.dumps(real.machine)
        bench.case(f"assemble_project_template {label}, no registry",
                   lambda: zm.assemble_project_template(text, None, "{}"))
        options = json.dumps(registry_options(slots))
        bench.case(f"assemble_project_template {label}, compatibility",
                   lambda: zm.assemble_project_template(text, registry, options))
        options_printer = json.dumps(registry_options(slots, "printer"))
        bench.case(f"assemble_project_template {label}, printer",
                   lambda: zm.assemble_project_template(text, registry, options_printer))
        machine_options = json.dumps(machine_registry_options(real, slots))
        bench.case(f"assemble_machine_registry_template {label}",
                   lambda: zm.assemble_machine_registry_template(text, machine_options))


# ---------------------------------------------------------------------------- scaling


def bench_scaling(bench, zm, real):
    dialect = json.dumps(real.dialect)
    one_plate = json.dumps(wipe_settings(1))
    registry = json.dumps(real.machine)
    options = json.dumps(registry_options(4))
    machine_options = json.dumps(machine_registry_options(real, 4))

    for factor in (1, 10, 100):
        project = real.settings(slots=4, extra_keys=(factor - 1) * REAL_PROJECT_KEYS)
        text = json.dumps(project)
        keys = len(project)
        bench.case(f"scale keys x{factor}: patch_wipe_tower", lambda: zm.patch_wipe_tower(text, one_plate, dialect),
                   keys, "key")
        bench.case(f"scale keys x{factor}: assemble_project_template compat",
                   lambda: zm.assemble_project_template(text, registry, options), keys, "key")
        bench.case(f"scale keys x{factor}: assemble_machine_registry_template",
                   lambda: zm.assemble_machine_registry_template(text, machine_options), keys, "key")

    for count in (1_000, 10_000, 100_000):
        text = json.dumps(real.settings(slots=4, difference_keys=count))
        bench.case(f"scale diff list {count} keys: patch_wipe_tower",
                   lambda: zm.patch_wipe_tower(text, one_plate, dialect), count, "key")
        bench.case(f"scale diff list {count} keys: assemble_machine_registry",
                   lambda: zm.assemble_machine_registry_template(text, machine_options), count, "key")
        # The registry's list is united with the template's in the compatibility merge.
        big_registry = dict(real.machine)
        big_registry["different_settings_to_system"] = [";".join(f"zz_registry_diff_{n:07d}" for n in range(count))]
        registry_text = json.dumps(big_registry)
        bench.case(f"scale diff list {count} keys: assemble_project_template",
                   lambda: zm.assemble_project_template(text, registry_text, options), count, "key")

    for plates in (1, 64, 256):
        text = json.dumps(real.settings(slots=4, plates=plates))
        settings = json.dumps(wipe_settings(plates))
        bench.case(f"scale plates {plates}: patch_wipe_tower", lambda: zm.patch_wipe_tower(text, settings, dialect),
                   plates, "plate")

    for lines in (1_000, 10_000, 100_000):
        text = json.dumps(real.settings(slots=4, gcode_lines=lines))
        bench.case(f"scale gcode {lines} lines: assemble_project_template",
                   lambda: zm.assemble_project_template(text, None, "{}"), lines, "line")

    # 500 levels stay below the parser's cap of 512 (the project object is one level more).
    deep = real.settings(slots=4)
    deep["compatible_printers"] = nested(500, "Bambu Lab X1 Carbon 0.4 nozzle")
    deep_text = json.dumps(deep)
    bench.case("deep 500 levels: patch_wipe_tower", lambda: zm.patch_wipe_tower(deep_text, one_plate, dialect))
    bench.case("deep 500 levels: assemble_project_template nozzle rename",
               lambda: zm.assemble_project_template(deep_text, registry, options))
    bench.case("deep 500 levels: assemble_machine_registry_template",
               lambda: zm.assemble_machine_registry_template(deep_text, machine_options))
    # Refused settings are still scanned for a negative-zero plate index first.
    deep_settings = json.dumps({"positions": [], "extra": nested(500, {"plate_index": 1})})
    plain = json.dumps(real.settings(slots=4))
    bench.case("deep 500 levels: patch_wipe_tower refused settings",
               lambda: refused(zm.patch_wipe_tower, plain, deep_settings, dialect))


def unless_unavailable(function, *args):
    """Calls `function`; an operation not built yet still counts the work done before it."""
    try:
        function(*args)
    except ValueError as error:
        if "is not available in this build" not in str(error):
            raise


def refused(function, *args):
    try:
        function(*args)
    except ValueError:
        return
    raise AssertionError("the input was expected to be refused")


# ---------------------------------------------------------------------------- crafted profile chains

# Runs in the child interpreter: times each call of the table with this file's median_ms.
_CHILD = r"""
import json, sys
sys.path.insert(0, sys.argv[1])
sys.path.insert(0, sys.argv[2])
import zorvik_metadata as zm
from bench_functions import median_ms
runs, budget = int(sys.argv[3]), float(sys.argv[4])
out = []
for name, function, args in json.load(sys.stdin):
    try:
        ms, count = median_ms(lambda: getattr(zm, function)(*args), runs, budget)
    except Exception as error:
        out.append([name, None, 0, type(error).__name__ + ": " + str(error)[:70]])
        continue
    out.append([name, ms, count, None])
# Peak resident memory of this child alone (ru_maxrss would count the parent's from before exec).
with open("/proc/self/status") as status:
    peak_kb = next((int(line.split()[1]) for line in status if line.startswith("VmHWM:")), 0)
json.dump({"calls": out, "peak_kb": peak_kb}, sys.stdout)
"""


def profile_settings(level, keys):
    """`keys` settings of one profile; most override the same names, as real chains do."""
    settings = {f"setting_{n:05d}": f"{level}.{n}" for n in range(keys)}
    settings[f"own_setting_{level:05d}"] = str(level)
    return settings


class ChainData:
    """A data directory of one crafted target whose sources sit on long chains and wide diamonds."""

    def __init__(self):
        self.files = {}
        self.references = {}
        self.sources = []
        self.prefix = "bench/"

    def profile(self, name, settings, inherits=None, include=()):
        path = self.prefix + name + ".json"
        profile = dict(settings, name=name)
        edges = {}
        if inherits:
            profile["inherits"] = inherits
            edges["inherits:" + inherits] = self.prefix + inherits + ".json"
        if include:
            profile["include"] = list(include)
            for included in include:
                edges["include:" + included] = self.prefix + included + ".json"
        self.files["native_project_sources/" + path] = profile
        if edges:
            self.references[path] = edges
        return path

    def source(self, machine_uid, machine_path, name):
        self.sources.append({
            "slicer_id": "BenchSlicer",
            "application_version": "1.0",
            "machine_uid": machine_uid,
            "nozzle_uid": "nozzle:0.4mm",
            "source_machine_profile_name": name,
            "machine_profile_path": machine_path,
        })

    def lay_out(self, data_dir):
        files = dict(self.files)
        files["translations/supported-targets.json"] = {
            "targets": [{"slicer_id": "BenchSlicer", "application_version": "1.0", "filename": "bench.json"}]
        }
        files["translations/targets/bench.json"] = {
            "target_contract": {"slicer_id": "BenchSlicer", "application_version": "1.0",
                                "saved_project_format_version": "1.0"}
        }
        files["native_project_sources/source-index.json"] = {
            "schema_version": 1, "sources": self.sources, "references": self.references,
        }
        for relative, content in files.items():
            path = data_dir / relative
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(json.dumps(content), encoding="utf-8")


def chain(data, stem, depth, keys):
    """A single inheritance chain `depth` profiles long; returns its leaf's name."""
    parent = None
    for level in range(depth):
        name = f"{stem}_{level:03d}"
        data.profile(name, profile_settings(level, keys), inherits=parent)
        parent = name
    return parent


def crafted_cases():
    """(label, units, unit name, build(data)) per crafted data directory."""
    cases = []

    def long_chains(depth, sources, keys=300):
        def build(data):
            base = chain(data, "base", depth - 1, keys)
            for n in range(sources):
                path = data.profile(f"machine_{n:04d}", {"printer_model": f"M{n}", "nozzle_diameter": ["0.4"]},
                                    inherits=base)
                data.source(f"bench:m{n}", path, f"machine_{n:04d}")
        return build

    def separate_chains(depth, sources, keys=300):
        def build(data):
            for n in range(sources):
                leaf = chain(data, f"c{n:03d}", depth, keys)
                data.source(f"bench:m{n}", data.prefix + leaf + ".json", leaf)
        return build

    def diamond(width, keys=300):
        # One machine includes `width` presets that all inherit one shared base.
        def build(data):
            data.profile("shared_base", profile_settings(0, keys))
            names = []
            for n in range(width):
                name = f"part_{n:05d}"
                data.profile(name, {f"part_setting_{n:05d}": "1"}, inherits="shared_base")
                names.append(name)
            path = data.profile("machine", {"printer_model": "M", "nozzle_diameter": ["0.4"]}, include=names)
            data.source("bench:m", path, "machine")
        return build

    def layered_diamond(layers, width, keys=300):
        # Each layer's presets include every preset of the layer below: width^2 edges per layer.
        def build(data):
            data.profile("L00_0000", profile_settings(0, keys))
            below = ["L00_0000"]
            for layer in range(1, layers + 1):
                current = []
                for n in range(width):
                    name = f"L{layer:02d}_{n:04d}"
                    data.profile(name, {f"l{layer}_{n}": "1"}, include=below)
                    current.append(name)
                below = current
            path = data.profile("machine", {"printer_model": "M", "nozzle_diameter": ["0.4"]}, include=below)
            data.source("bench:m", path, "machine")
        return build

    for depth in (8, 24, 48):
        cases.append((f"chain depth {depth} x1 source, 300 keys", depth, "level", separate_chains(depth, 1)))
    for sources in (16, 256):
        cases.append((f"chain depth 48, shared base, {sources} sources", sources, "source",
                      long_chains(MAX_CHAIN_DEPTH, sources)))
    cases.append(("chain depth 48 x16 separate chains, 300 keys", 16, "chain", separate_chains(MAX_CHAIN_DEPTH, 16)))
    for width in (100, 1000):
        cases.append((f"diamond width {width}, 300-key base", width, "include", diamond(width)))
    cases.append(("diamond width 4000, 3000-key base", 4000, "include", diamond(4000, 3000)))
    for width in (8, 32):
        cases.append((f"layered diamond 20 layers x width {width}", 20 * width * width, "edge",
                      layered_diamond(20, width)))
    return cases


def bench_crafted(bench, module_file):
    cases = [case for case in crafted_cases() if bench.wanted("list_machines " + case[0])]
    for label, units, unit_name, build in cases:
        name = "list_machines " + label
        with tempfile.TemporaryDirectory(prefix="zorvik-bench-") as temp:
            directory = Path(temp)
            shutil.copy2(module_file, directory)
            data = ChainData()
            build(data)
            data.lay_out(directory / "zorvik_metadata_data")
            table = [[name, "list_machines", ["BenchSlicer", "1.0"]]]
            done = subprocess.run(
                [sys.executable, "-I", "-c", _CHILD, str(directory), str(Path(__file__).resolve().parent),
                 str(bench.runs), str(bench.budget_s)],
                input=json.dumps(table), capture_output=True, text=True, cwd=directory, timeout=600,
            )
            if done.returncode != 0:
                print(f"{name:<62} child failed: {done.stderr.strip()[-200:]}", flush=True)
                continue
            result = json.loads(done.stdout)
            for row_name, ms, runs, error in result["calls"]:
                if error:
                    print(f"{row_name:<62} {error}", flush=True)
                else:
                    bench.report(row_name, ms, runs, units, unit_name, f"peak {result['peak_kb'] // 1024} MB")


# ---------------------------------------------------------------------------- main


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=21, help="timed runs per case (median reported)")
    parser.add_argument("--budget", type=float, default=3.0, help="seconds per case before stopping early")
    parser.add_argument("--filter", help="only cases whose name contains this text")
    parser.add_argument("--module-dir", help="directory holding the built module and its data")
    args = parser.parse_args()

    zm = import_module(args.module_dir)

    data_dir = Path(zm.__file__).resolve().parent / "zorvik_metadata_data"
    print(f"module {zm.__file__} ({zm.__source_revision__[:12]}), {os.cpu_count()} cores, "
          f"median of up to {args.runs} runs", flush=True)
    bench = Bench(args.runs, args.budget, args.filter)
    real = RealProject(data_dir)
    bench_packaged(bench, zm)
    bench_real_project(bench, zm, real)
    bench_scaling(bench, zm, real)
    bench_crafted(bench, zm.__file__)


if __name__ == "__main__":
    main()
