#!/usr/bin/env python3
"""Times each call against its floor, interleaved round by round, and prints every ratio.

    python bench/bench_floor.py [--rounds N] [--filter TEXT] [--module-dir DIR] [--no-memory]

The floor of a call is what it must read, check, parse and write at least, done by a small C++
library (bench/floor.cpp, built by bench/build_floor.sh against the module's own nlohmann/json and
tinyxml2): the target documents it does not select syntax-checked (`json::accept`), the selected
one and every other data file it opens built as a document, its JSON inputs parsed (and XML inputs
for the metadata), its result written once. Which data files a call opens is read from one traced
run of every case (strace). Each round times the call, the floor and the hosts in a shuffled
order, on the thread's CPU clock unless --clock wall: on a machine shared with builds,
wall time mostly measures the scheduler. The ratio is the median call over the median floor.

Built-in cases also time a plain-Python host that loads the same preset files with the standard
json module and writes a project from them (bench/plain_host.py), twice: "host" writes the project
the call writes (every per-slot value widened to the palette, the flush matrix and vector of that
many slots), "light" the lighter project of earlier measurements (only the "filament_*" values
widened, the presets' one-slot flush matrix). The host columns are call / host.

The memory section runs the largest inputs in child interpreters and prints the peak resident
growth of one call (Linux: the peak is reset through /proc/self/clear_refs) per input byte.
"""
import argparse
import ctypes
import json
import os
import random
import re
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "bench"))
sys.path.insert(0, str(ROOT / "tests" / "project_settings"))
sys.path.insert(0, str(ROOT / "tests" / "metadata"))
from bench_module import module_dir  # noqa: E402

KINDS = ["PLA", "PETG", "ABS", "TPU"]
MARKER = "/zorvik-bench-marker/"


class Case:
    """One call: `run()` calls the module; `inputs` are the JSON texts it parses."""

    def __init__(self, name, slicer, version, run, inputs, xml_inputs=(), host=None, machine=None):
        self.name, self.slicer, self.version, self.run = name, slicer, version, run
        self.inputs, self.xml_inputs, self.host, self.machine = list(inputs), list(xml_inputs), host, machine


def result_text(result):
    """The call's result as one document: a nested project text counts as a document."""
    value = json.loads(result) if isinstance(result, str) else result
    if isinstance(value, dict) and isinstance(value.get("project_settings_json"), str):
        value = {**value, "project_settings": json.loads(value.pop("project_settings_json"))}
    return json.dumps(value, ensure_ascii=False)


def composes(zm, request):
    try:
        zm.compose_project_settings(request)
        return True
    except ValueError:
        return False


def builtin_cases(zm, slot_counts):
    cases = []
    for target in zm.list_targets()["targets"]:
        slicer, version = target["slicer_id"], target["application_version"]
        sources = zm.list_machines(slicer, version)["sources"]
        # PrusaSlicer's multi-material feeder is its only packaged machine with more than one slot.
        source = next((s for s in sources if s["machine_uid"] == "prusa:mk4s-mmu3"), sources[0])
        base = {"slicer_id": slicer, "application_version": version, "machine_uid": source["machine_uid"],
                "nozzle_uid": source["nozzle_uid"]}
        for slots in slot_counts:
            palette = [{"material_type": KINDS[k % 2] if slicer != "PrusaSlicer" else "PLA",
                        "colour": "#%06X" % (k * 0x0F0F0F % 0xFFFFFF)} for k in range(slots)]
            request = json.dumps({**base, "project_source": "zorvik_native", "source_materials": palette})
            # A kind that matches several presets of the machine is refused: PLA only then, else the
            # machine's own presets (colours only).
            for kind in ("PLA", None):
                if composes(zm, request):
                    break
                palette = [{"colour": entry["colour"], **({"material_type": kind} if kind else {})} for entry in palette]
                request = json.dumps({**base, "project_source": "zorvik_native", "source_materials": palette})
            cases.append(Case(f"builtin {slicer} {slots}", slicer, version,
                              lambda request=request: zm.compose_project_settings(request), [request],
                              host=slots, machine=(base["machine_uid"], base["nozzle_uid"])))
        options = {**base}
        cases.append(Case(f"options {slicer}", slicer, version, lambda o=options: zm.list_project_options(o),
                          [json.dumps(options)]))
        resolve = {**base, "project_source": "zorvik_native",
                   "source_materials": [{"material_type": "PLA", "colour": "#FF0000"}]}
        cases.append(Case(f"resolve {slicer}", slicer, version,
                          lambda r=resolve: zm.resolve_project_materials(r), [json.dumps(resolve)]))
    return cases


def explicit_cases(zm, slicers):
    from saved_projects import saved_project

    cases = []
    for slicer in slicers:
        for slots, scale in ((4, 1), (16, 1), (64, 1), (64, 10)):
            target, request, project = saved_project(slicer, slots=slots, scale=scale)
            request = {**request, "material_mode": "preserve_template"}
            contract = target["target_contract"]
            project_text, request_text = json.dumps(project), json.dumps(request)
            cases.append(Case(f"explicit {slicer} {slots}x{scale}", slicer, contract["application_version"],
                              lambda p=project_text, r=request_text: zm.compose_project_settings(p, r),
                              [project_text, request_text]))
    return cases


def merge_cases(zm, slicer, counts):
    from saved_projects import saved_project

    target, request, project = saved_project(slicer, slots=8)
    request = {**request, "material_mode": "preserve_template"}
    project_text = json.dumps(project)
    cases = []
    for count in counts:
        sources = []
        for k in range(count):
            slots = [{"source_slot_id": k * 8 + s, "source_slot_index": s, "slot_name": "s%d" % s,
                      "material_id": "m%d" % (k * 8 + s), "preview_color": "#%06X" % (k * 8 + s)} for s in range(8)]
            entry = {"source_id": "s%d" % k, "slots": slots}
            if k:
                entry["project_settings"] = project
            sources.append(entry)
        merged = json.dumps({**request, "merge_sources": sources})
        cases.append(Case(f"merge {slicer} {count}", slicer, target["target_contract"]["application_version"],
                          lambda m=merged: zm.compose_project_settings(project_text, m), [project_text, merged]))
    return cases


def metadata_request(counts):
    from compose_inputs import BAMBU, merged_object, merged_request, project

    one = merged_object()
    for count in counts:
        objects = [{**one, "model_index": k + 1, "assembly_id": 10 + 3 * k, "identify_id": 150 + k,
                    "parts": [{"part_id": 20 + 3 * k, "source_part_id": 1}, {"part_id": 21 + 3 * k, "source_part_id": 2}]}
                   for k in range(count)]
        request = merged_request(objects)
        yield count, BAMBU, json.dumps(project()), json.dumps(request), [o["source_model_settings_xml"] for o in objects]


def metadata_cases(zm, counts):
    cases = []
    for count, (slicer, version), project_text, request_text, xml in metadata_request(counts):
        cases.append(Case(f"metadata {count}", slicer, version,
                          lambda p=project_text, r=request_text: zm.compose_model_metadata(p, r),
                          [project_text, request_text], xml))
    return cases


def plain_metadata_cases(zm, counts):
    from compose_inputs import BAMBU, part, plain_request, project

    cases = []
    for count in counts:
        parts = [part(part_id=10 + k, material_index=k % 2) for k in range(count)]
        project_text, request_text = json.dumps(project()), json.dumps(plain_request(parts=parts))
        cases.append(Case(f"metadata plain {count}", *BAMBU,
                          lambda p=project_text, r=request_text: zm.compose_model_metadata(p, r),
                          [project_text, request_text]))
    return cases


def wipe_tower_cases(zm, counts):
    """A project of `count` settings, and one whose process difference list names `count` keys."""
    target = Path(zm.__file__).parent / "zorvik_metadata_data" / "translations" / "targets" / "bambu-studio-02.08.02.61.json"
    dialect = json.dumps(json.loads(target.read_text(encoding="utf-8"))["package_dialect"]["wipe_tower"])
    settings = json.dumps({"enabled": True, "width_mm": 35, "wall_type": "rib",
                           "positions": [{"plate_index": 0, "x_mm": 150.5, "y_mm": 220.25}]})
    cases = []
    for count in counts:
        for kind in ("settings", "differences"):
            project = {"wipe_tower_x": ["165"], "wipe_tower_y": ["250"],
                       "different_settings_to_system": ["layer_height;wall_loops", "", ""]}
            if kind == "settings":
                project.update((f"zz_bench_setting_{k:07d}", ["0.4"] * 4 if k % 4 == 0 else f"{k % 100}")
                               for k in range(count))
            else:
                project["different_settings_to_system"][0] = ";".join(f"zz_bench_diff_{k:07d}" for k in range(count))
            project_text = json.dumps(project)
            cases.append(Case(f"wipe tower {kind} {count}", "BambuStudio", "02.08.02.61",
                              lambda p=project_text: zm.patch_wipe_tower(p, settings, dialect),
                              [project_text, settings, dialect]))
    return cases


def all_cases(zm, args):
    slots = [int(s) for s in args.slots.split(",")]
    cases = builtin_cases(zm, slots)
    cases += explicit_cases(zm, ["BambuStudio", "OrcaSlicer"])
    cases += merge_cases(zm, "BambuStudio", [2, 8, 32])
    cases += metadata_cases(zm, [1, 10, 100, 1000, 10000])
    cases += plain_metadata_cases(zm, [1, 1000, 100000])
    cases += wipe_tower_cases(zm, [1000, 1000000])
    return [case for case in cases if args.filter is None or re.search(args.filter, case.name)]


# ---------------------------------------------------------------------------- which files a call opens


def discover(zm, cases):
    """Runs every case once, a failing open of a marker path before each, for the tracer to split."""
    for case in cases:
        try:
            os.open(MARKER + case.name, os.O_RDONLY)
        except OSError:
            pass
        try:
            case.run()
        except Exception:
            pass


# openat and openat2 (a data file below its root opens in one call), the directory of a relative
# path decoded by strace -y.
OPEN = re.compile(r'openat2?\((?:AT_FDCWD|\d+)(?:<((?:[^>\\]|\\.)*)>)?, "((?:[^"\\]|\\.)*)", (.*)\) = (-?\d+)')


def opened_files(args, data_roots):
    """Per case name: the data files it opened successfully, first opening first, once each."""
    with tempfile.TemporaryDirectory() as scratch:
        log = Path(scratch) / "trace"
        command = ["strace", "-f", "-qq", "-y", "-e", "trace=openat,openat2", "-o", str(log), sys.executable, __file__,
                   "--discover", "--slots", args.slots, "--module-dir", args.module_dir]
        if args.filter is not None:
            command += ["--filter", args.filter]
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        lines = log.read_text(errors="replace").splitlines()
    files, current = {}, None
    for line in lines:
        match = OPEN.search(line)
        if not match:
            continue
        directory, path, flags, fd = match.group(1), match.group(2), match.group(3), int(match.group(4))
        if directory and not path.startswith("/"):
            path = directory + "/" + path
        if path.startswith(MARKER):
            current = path[len(MARKER):]
            files[current] = []
        elif current is not None and fd >= 0 and "O_DIRECTORY" not in flags and path.startswith(data_roots):
            if path not in files[current]:
                files[current].append(path)
    return files


def plan_for(case, files, result):
    accept, parse = [], []
    for path in files:
        if "/translations/targets/" in path:
            contract = json.loads(Path(path).read_text(encoding="utf-8"))["target_contract"]
            selected = contract.get("slicer_id") == case.slicer and contract.get("application_version") == case.version
            (parse if selected else accept).append(path)
        else:
            parse.append(path)
    return {"accept": accept, "parse": parse, "inputs": case.inputs, "xml_inputs": case.xml_inputs,
            "result": result_text(result)}


# ---------------------------------------------------------------------------- timing


def load_floor(module_dir):
    library = ROOT / "build" / "bench" / "libzorvik_floor.so"
    source = ROOT / "bench" / "floor.cpp"
    if not library.exists() or library.stat().st_mtime < source.stat().st_mtime:
        subprocess.run(["bash", str(ROOT / "bench" / "build_floor.sh"), str(library)], check=True,
                       stdout=subprocess.DEVNULL, env={**os.environ, "PYTHON": sys.executable})
    floor = ctypes.CDLL(str(library))
    floor.floor_prepare.restype = ctypes.c_void_p
    floor.floor_prepare.argtypes = [ctypes.c_char_p]
    floor.floor_run.restype = ctypes.c_longlong
    floor.floor_run.argtypes = [ctypes.c_void_p, ctypes.c_int]
    floor.floor_free.argtypes = [ctypes.c_void_p]
    return floor


def timed(function, cpu_time):
    clock = time.thread_time_ns if cpu_time else time.perf_counter_ns
    begin = clock()
    function()
    return clock() - begin


def measure(case, floor, handle, hosts, rounds, budget, cpu_time):
    """Medians in ms of the call, its floor and each host, interleaved round by round."""
    calls, floors, host_times = [], [], [[] for _ in hosts]
    order = random.Random(len(hosts))
    case.run()
    floor.floor_run(handle, cpu_time)
    started = time.perf_counter()
    for index in range(rounds):
        steps = [lambda: calls.append(timed(case.run, cpu_time)),
                 lambda: floors.append(floor.floor_run(handle, cpu_time))]
        steps += [lambda host=host, times=times: times.append(timed(host, cpu_time))
                  for host, times in zip(hosts, host_times)]
        # A fresh order each round: whatever runs right after the C++ floor meets colder caches.
        order.shuffle(steps)
        for step in steps:
            step()
        if index >= 2 and time.perf_counter() - started > budget:
            break
    if min(floors) < 0:
        raise RuntimeError("the floor could not run its plan")
    median = lambda values: statistics.median(values) / 1e6  # noqa: E731
    return median(calls), median(floors), [median(times) for times in host_times], len(calls)


# ---------------------------------------------------------------------------- memory


def memory_child(args):
    """In a child: one warm-up call on the smallest input, then the peak growth of the largest."""
    import zorvik_metadata as zm

    small, large = args.memory_case.split("|")
    cases = {case.name: case for case in all_cases(zm, argparse.Namespace(slots="1", filter=f"^({small}|{large})$"))}
    cases[small].run()
    case = cases[large]
    # Writing 5 to clear_refs resets the peak resident size to the current one (Linux).
    Path("/proc/self/clear_refs").write_text("5")
    before = resident_bytes("VmRSS")
    case.run()
    after = resident_bytes("VmHWM")
    size = sum(len(text.encode()) for text in case.inputs)
    print(json.dumps({"bytes": size, "peak": after - before}))


def resident_bytes(field):
    for line in Path("/proc/self/status").read_text().splitlines():
        if line.startswith(field + ":"):
            return int(line.split()[1]) * 1024
    raise RuntimeError(f"/proc/self/status has no {field}")


MEMORY_CASES = [("metadata 1", "metadata 10000"), ("merge BambuStudio 2", "merge BambuStudio 32"),
                ("explicit BambuStudio 4x1", "explicit BambuStudio 64x10"),
                ("metadata plain 1", "metadata plain 100000"),
                ("wipe tower settings 1000", "wipe tower settings 1000000"),
                ("wipe tower differences 1000", "wipe tower differences 1000000")]


def memory_report(args):
    print(f"\n{'largest input':<34} {'input MB':>9} {'peak MB':>8} {'bytes/byte':>10}")
    for small, large in MEMORY_CASES:
        output = subprocess.run([sys.executable, __file__, "--memory-case", f"{small}|{large}", "--module-dir",
                                 args.module_dir], check=True, capture_output=True, text=True).stdout
        figures = json.loads(output)
        print(f"{large:<34} {figures['bytes'] / 1e6:>9.2f} {figures['peak'] / 1e6:>8.1f} "
              f"{figures['peak'] / figures['bytes']:>10.1f}", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=15, help="interleaved rounds per case (medians reported)")
    parser.add_argument("--budget", type=float, default=3.0, help="seconds per case before stopping early")
    parser.add_argument("--slots", default="1,4,16,64,256", help="built-in palette sizes")
    parser.add_argument("--filter", help="regular expression on the case names")
    parser.add_argument("--module-dir", help="directory holding the built module and its data")
    parser.add_argument("--clock", choices=["cpu", "wall"], default="cpu",
                        help="the thread's CPU time (steady on a loaded machine) or wall time")
    parser.add_argument("--no-memory", action="store_true", help="skip the peak-memory section")
    parser.add_argument("--discover", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("--memory-case", help=argparse.SUPPRESS)
    args = parser.parse_args()
    args.module_dir = str(Path(module_dir(args.module_dir)).resolve())
    sys.path.insert(0, args.module_dir)
    if args.memory_case:
        return memory_child(args)
    import zorvik_metadata as zm

    cases = all_cases(zm, args)
    if args.discover:
        return discover(zm, cases)
    data = Path(args.module_dir) / "zorvik_metadata_data"
    data_roots = (str(data) + "/", str(data.resolve()) + "/")
    files = opened_files(args, data_roots)
    floor = load_floor(args.module_dir)
    from plain_host import plain_host

    print(f"{'case':<34} {'call ms':>9} {'floor ms':>9} {'ratio':>6} {'host ms':>8} {'call/host':>9} "
          f"{'light ms':>8} {'call/light':>10}  files")
    for case in cases:
        try:
            result = case.run()
        except Exception as error:
            print(f"{case.name:<34} refused: {str(error)[:80]}", flush=True)
            continue
        opened = files.get(case.name, [])
        handle = floor.floor_prepare(json.dumps(plan_for(case, opened, result)).encode())
        hosts = []
        if case.host is not None:
            presets = [p for p in opened if "/translations/targets/" not in p]
            hosts = [lambda presets=presets, same=same: plain_host(presets, case.host, same, case.machine)
                     for same in (True, False)]
        try:
            call_ms, floor_ms, host_ms, rounds = measure(case, floor, handle, hosts, args.rounds, args.budget,
                                                         args.clock == "cpu")
        finally:
            floor.floor_free(handle)
        host_text = "".join(f" {ms:>8.2f} {call_ms / ms:>{width}.2f}" for ms, width in zip(host_ms, (9, 10)))
        print(f"{case.name:<34} {call_ms:>9.2f} {floor_ms:>9.2f} {call_ms / floor_ms:>6.2f}"
              f"{host_text or ' ' * 40}  {len(opened)} (n={rounds})", flush=True)
    if not args.no_memory:
        memory_report(args)


if __name__ == "__main__":
    main()
