"""Runs hostile inputs through compose_project_settings and resolve_project_materials, one
subprocess per case, and reports each outcome with its time and peak memory.

    python scripts/fuzz/hostile_composition.py [--timeout S] [--rss-mb MB] [NAME-SUBSTRING ...]

Each case either returns or raises ValueError/ProjectValidationError with a readable message; a
signal, a sanitizer report, a timeout, another exception class or a peak RSS above --rss-mb (after
the input is built) is a finding. ZORVIK_MODULE_DIR names the built module (build/test/python by
default); the sanitizer environment of scripts/fuzz/README.md applies to a sanitized build.
"""
import copy
import json
import os
import resource
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, os.environ.get("ZORVIK_MODULE_DIR", str(ROOT / "build" / "test" / "python")))
for folder in ("project_settings", "prusa3"):
    sys.path.insert(0, str(ROOT / "tests" / folder))

BIG = 2 ** 64 - 1
PALETTE = [{"name": "PLA Basic", "colour": "#F2F2F2", "material_type": "PLA"},
           {"name": "PETG HF", "colour": "#1F4E9C", "material_type": "PETG"}]
PRUSA = {"slicer_id": "PrusaSlicer", "application_version": "3.0.0-alpha12"}
ORCA = {"project_source": "zorvik_native", "slicer_id": "OrcaSlicer", "application_version": "2.4.2",
        "machine_uid": "bambu:x1c", "nozzle_uid": "nozzle:0.4mm"}


def nested(depth, leaf="1"):
    return "[" * depth + json.dumps(leaf) + "]" * depth


def bambu(slots=4, **members):
    from saved_projects import saved_project

    _, request, project = saved_project("BambuStudio", slots=slots)
    return project, {**request, "material_mode": "preserve_template", **members}


def slot(slot_id, index, colour="#F2F2F2"):
    mapping = {"source_slot_id": slot_id, "slot_name": "s", "material_id": "m%s" % slot_id, "preview_color": colour}
    if index is not None:
        mapping["source_slot_index"] = index
    return mapping


def wide_project(slots):
    """A saved project whose every per-slot array holds `slots` entries (its matrix slots squared)."""
    from saved_projects import array_rules, load_target

    project, request = bambu()
    target = load_target("BambuStudio")
    for rule in array_rules(target):
        for key in rule["keys"]:
            if key not in project or not isinstance(project[key], list):
                continue
            if rule["selection"] == "matrix":
                project[key] = ["280"] * (slots * slots)
            else:
                width = max(1, len(project[key]) // 4)
                project[key] = (project[key] * (slots * width // len(project[key]) + 1))[:slots * width]
    project["different_settings_to_system"] = ["", *[""] * slots, ""]
    return project, request


def merge(count, project_settings=None, slots_each=1, first_slots=1):
    project, request = bambu()
    other = project_settings if project_settings is not None else project
    sources = [{"source_id": "base", "slots": [slot(k, k % 4) for k in range(first_slots)]}]
    sources += [{"source_id": "s%d" % n, "project_settings": other,
                 "slots": [slot(first_slots + n * slots_each + k, k % 4, "#%06X" % (n % 0xFFFFFF))
                           for k in range(slots_each)]} for n in range(count)]
    return project, {**request, "merge_sources": sources}


def two_tool():
    from native_projects import mk4s_container

    container = mk4s_container()
    container["configuration"]["print_settings"]["wipe_tower_extra_spacing"] = 100
    container["configuration"]["printer_settings"]["single_extruder_multi_material"] = False
    hw = container["preset"]["hw_config"]
    hw.update(model="XL", tool_count=2)
    hw["tools"]["1"] = {"features": {"nozzle_diameter": 0.4}, "slicer_material": "petg-1"}
    hw["tools"]["0"]["slicer_material"] = "pla-0"
    container["preset"]["materials"].append({"name": "Prusament PETG", "id": "prusament-petg"})
    container["configuration"]["filament_settings"] = {
        "temperature": [215, 240], "filament_type": ["PLA", "PETG"], "filament_colour": ["#FF8000", "#000000"],
        "filament_minimal_purge_on_wipe_tower": [15, 15], "filament_multitool_ramming": [False, False],
        "filament_multitool_ramming_volume": [10, 10]}
    container["configuration"]["project_settings"] = {"extruder_colour": ["#FF8000", "#000000"],
                                                      "wiping_volumes_matrix": [0, 70, 70, 0]}
    return container


def prusa_tools(count):
    container = two_tool()
    hw = container["preset"]["hw_config"]
    hw["tool_count"] = count
    hw["tools"] = {str(k): {"features": {"nozzle_diameter": 0.4}} for k in range(min(count, 10000))}
    settings = container["configuration"]
    n = min(count, 10000)
    settings["filament_settings"] = {"temperature": [215] * n, "filament_type": ["PLA"] * n,
                                     "filament_colour": ["#FF8000"] * n, "filament_minimal_purge_on_wipe_tower": [15] * n,
                                     "filament_multitool_ramming": [False] * n,
                                     "filament_multitool_ramming_volume": [10] * n}
    settings["project_settings"] = {"extruder_colour": ["#FF8000"] * n, "wiping_volumes_matrix": [70] * (n * n if n <= 300 else 4)}
    container["preset"]["materials"] = [{"name": "Prusament PLA", "id": "prusament-pla"}] * n
    return container


def prusa_merge(count, slots_each=1):
    base = two_tool()
    sources = [{"source_id": "a", "slots": [slot(0, 0, "#FF8000")]}]
    sources += [{"source_id": "s%d" % n, "project_settings": base,
                 "slots": [slot(1 + n * slots_each + k, k % 2, "#FF8000") for k in range(slots_each)]}
                for n in range(count)]
    return base, {**PRUSA, "merge_sources": sources}


def text_call(project_text, request_text):
    """A case given as raw texts (bytes reach the text overloads unchanged)."""
    return ("text", project_text, request_text)


def case_table():
    """name -> builder of (kind, project, request); kind is dict, text or builtin."""
    cases = {}

    def add(name, build):
        cases[name] = build

    # Slot counts and ids near and beyond the limits.
    for count in (256, 257, 10000):
        add("source slots x%d" % count, lambda c=count: ("dict", *bambu(
            filament_colour=["#000000"] * c, filament_source_slots=[k % 4 for k in range(c)])))
        add("colours x%d" % count, lambda c=count: ("dict", *bambu(filament_colour=["#%06X" % k for k in range(c)])))
        add("palette x%d preserve_source" % count, lambda c=count: ("dict", bambu()[0], {
            "slicer_id": "BambuStudio", "application_version": "02.08.02.61", "hardware_mode": "preserve_source",
            "source_materials": [PALETTE[k % 2] for k in range(c)]}))
        add("palette x%d auto" % count, lambda c=count: ("dict", bambu()[0], {
            "slicer_id": "BambuStudio", "application_version": "02.08.02.61", "hardware_mode": "auto",
            "source_materials": [PALETTE[k % 2] for k in range(c)]}))
        add("palette x%d target_native_preset" % count, lambda c=count: ("dict", *bambu(
            material_mode="target_native_preset", material_uid="material:pla",
            source_materials=[PALETTE[k % 2] for k in range(c)])))
        add("builtin palette x%d" % count, lambda c=count: ("builtin", None, {
            **ORCA, "source_materials": [{"material_type": "PLA", "colour": "#FF0000"}] * c}))
        add("resolve palette x%d" % count, lambda c=count: ("resolve", None, {
            **ORCA, "source_materials": [{"material_type": "PLA"}] * c}))
        add("builtin names x%d" % count, lambda c=count: ("builtin", None, {
            **ORCA, "native_filament_profile_names": ["Bambu PLA Basic @BBL X1C"] * c}))
        add("prusa palette x%d" % count, lambda c=count: ("dict", two_tool(), {
            **PRUSA, "source_materials": [{"material_type": "PLA"}] * c}))
        add("prusa builtin palette x%d" % count, lambda c=count: ("builtin", None, {
            **PRUSA, "project_source": "zorvik_native", "machine_uid": "prusa:mk4s", "nozzle_uid": "nozzle:0.4mm",
            "source_materials": [{"material_type": "PLA"}] * c}))
    for big in (256, 2 ** 31, 2 ** 63, BIG, BIG + 1):
        add("source slot id %d" % big, lambda b=big: ("dict", *bambu(filament_source_slots=[b])))
        add("default source slot %d" % big, lambda b=big: ("dict", *bambu(default_filament_source_slot=b)))
        add("tower plate %d" % big, lambda b=big: ("dict", *bambu(
            wipe_tower_positions=[{"plate_index": b, "x_mm": 1, "y_mm": 2}])))
        add("merge slot id %d" % big, lambda b=big: ("dict", bambu()[0], {**bambu()[1], "merge_sources": [
            {"source_id": "a", "slots": [slot(b, 0)]}]}))
        add("merge slot index %d" % big, lambda b=big: ("dict", bambu()[0], {**bambu()[1], "merge_sources": [
            {"source_id": "a", "slots": [slot(0, b)]}]}))
        add("prusa tool_count %d" % big, lambda b=big: ("dict", prusa_tools(b), dict(PRUSA)))
        add("prusa colour slot %d" % big, lambda b=big: ("dict", two_tool(), {
            **PRUSA, "source_slot_colours": {str(b): "#000000"}}))
        add("prusa merge slot %d" % big, lambda b=big: ("dict", two_tool(), {**PRUSA, "merge_sources": [
            {"source_id": "a", "slots": [slot(b, 0), slot(b - 1, 1)]}]}))
    add("tower plates x300", lambda: ("dict", *bambu(wipe_tower_positions=[
        {"plate_index": k, "x_mm": 1, "y_mm": 2} for k in range(300)])))
    # Merges: many sources, many slots, squares of both.
    add("merge 10000 small sources", lambda: ("dict", *merge(10000, {"printer_model": "Bambu Lab X1 Carbon",
                                                                    "filament_settings_id": ["x"]})))
    add("merge 10000 sources one slot each", lambda: ("dict", *merge(10000)))
    add("merge 255 sources one slot each", lambda: ("dict", *merge(255)))
    add("merge 64 sources of 4 slots", lambda: ("dict", *merge(63, slots_each=4, first_slots=4)))
    add("merge 256-slot sources", lambda: ("dict", *merge(1, wide_project(256)[0], slots_each=128, first_slots=4)))
    add("merge 257 output slots", lambda: ("dict", *merge(256)))
    add("merge 10000 slots in one source", lambda: ("dict", bambu()[0], {**bambu()[1], "merge_sources": [
        {"source_id": "a", "slots": [slot(k, None) for k in range(10000)]}]}))
    add("prusa merge 10000 sources", lambda: ("dict", *prusa_merge(10000)))
    add("prusa merge 300 output slots", lambda: ("dict", *prusa_merge(150, slots_each=2)))
    add("prusa 256 tools", lambda: ("dict", prusa_tools(256), dict(PRUSA)))
    add("prusa 257 tools", lambda: ("dict", prusa_tools(257), dict(PRUSA)))
    add("prusa 3000 tools", lambda: ("dict", prusa_tools(3000), dict(PRUSA)))
    # Projects whose slot count squares in the flush matrix.
    for slots in (256, 257, 3000):
        add("project of %d slots" % slots, lambda s=slots: ("dict", *wide_project(s)))
        add("project of %d slots compact" % slots, lambda s=slots: ("dict", wide_project(s)[0], {
            **wide_project(4)[1], "filament_slot_mode": "compact", "filament_colour": ["#000000"]}))
        add("project of %d slots native preset" % slots, lambda s=slots: ("dict", wide_project(s)[0], {
            **wide_project(4)[1], "material_mode": "target_native_preset", "material_uid": "material:pla"}))
    add("flush vector of 10^6 entries", lambda: ("dict", {**bambu()[0], "flush_volumes_vector": ["1"] * 1000000},
                                                bambu()[1]))
    add("flush matrix of 10^6 entries", lambda: ("dict", {**bambu()[0], "flush_volumes_matrix": ["1"] * 1000000},
                                                bambu()[1]))
    add("differences of 10^5 entries", lambda: ("dict", {**bambu()[0], "different_settings_to_system": ["a;b"] * 100000},
                                               bambu()[1]))
    # Nesting.
    for depth in (500, 511, 512, 513, 100000):
        add("request nesting %d" % depth, lambda d=depth: text_call(
            json.dumps(bambu()[0]).encode(),
            json.dumps(bambu()[1])[:-1].encode() + b', "process_settings": {"x": ' + nested(d).encode() + b"}}"))
        add("project nesting %d" % depth, lambda d=depth: text_call(
            json.dumps(bambu()[0])[:-1].encode() + b', "notes": ' + nested(d).encode() + b"}",
            json.dumps(bambu()[1]).encode()))
        add("merge project nesting %d" % depth, lambda d=depth: text_call(
            json.dumps(bambu()[0]).encode(),
            json.dumps(merge(1)[1])[:-1].encode() + b', "x": ' + nested(d).encode() + b"}"))
        add("builtin nesting %d" % depth, lambda d=depth: text_call(
            None, json.dumps(ORCA)[:-1].encode() + b', "source_materials": ' + nested(d).encode() + b"}"))
        add("prusa nesting %d" % depth, lambda d=depth: text_call(
            json.dumps(two_tool())[:-1].encode() + b', "x": ' + nested(d).encode() + b"}",
            json.dumps(PRUSA).encode()))
    # Texts: NUL bytes, ill-formed UTF-8, non-finite and extreme numbers, negative zero.
    for label, raw in (("nul", "a\u0000b"), ("surrogate escape", "\\ud800"), ("lone surrogate", "\ud800"), ("bom", "\ufeff")):
        add("request member %s" % label, lambda r=raw: ("dict", *bambu(
            filament_colour=[r], process_settings={r: r}, project_preset_name=r)))
        add("merge ids %s" % label, lambda r=raw: ("dict", bambu()[0], {**bambu()[1], "merge_sources": [
            {"source_id": r, "slots": [{**slot(0, 0), "material_id": r, "slot_name": r, "preview_color": r}]}]}))
        add("project values %s" % label, lambda r=raw: ("dict", {**bambu()[0], "filament_settings_id": [r] * 4,
                                                                   "printer_model": r, r: r}, bambu()[1]))
        add("prusa values %s" % label, lambda r=raw: ("dict", two_tool(), {
            **PRUSA, "source_materials": [{"material_type": r, "native_settings": {r: r}}]}))
    for label, raw in (("ill-formed utf8", b"\xff\xfe"), ("overlong", b"\xc0\x80"), ("lone surrogate", b"\xed\xa0\x80"),
                       ("nul byte", b"\x00"), ("truncated", b"\xe2\x82")):
        add("request text %s" % label, lambda r=raw: text_call(
            json.dumps(bambu()[0]).encode(), json.dumps(bambu()[1])[:-1].encode() + b', "project_preset_name": "'
            + r + b'"}'))
        add("project text %s" % label, lambda r=raw: text_call(
            json.dumps(bambu()[0])[:-1].encode() + b', "notes": "' + r + b'"}', json.dumps(bambu()[1]).encode()))
        add("builtin text %s" % label, lambda r=raw: text_call(None, json.dumps(ORCA)[:-1].encode()
                                                                 + b', "x' + r + b'": 1}'))
    for label, number in (("NaN", b"NaN"), ("Infinity", b"Infinity"), ("-Infinity", b"-Infinity"), ("-0", b"-0"),
                          ("1e308", b"1e308"), ("1e309", b"1e309"), ("-1e308", b"-1e308"), ("5e-324", b"5e-324"),
                          ("2^64", b"18446744073709551616"), ("-2^63-1", b"-9223372036854775809")):
        for member in (b"layer_height", b"wipe_tower_x", b"prime_tower_width", b"default_filament_source_slot"):
            add("request %s %s" % (member.decode(), label), lambda n=number, m=member: text_call(
                json.dumps(bambu()[0]).encode(), json.dumps(bambu()[1])[:-1].encode() + b', "' + m + b'": ' + n + b"}"))
        add("tower position %s" % label, lambda n=number: text_call(
            json.dumps(bambu()[0]).encode(), json.dumps(bambu()[1])[:-1].encode()
            + b', "wipe_tower_positions": [{"plate_index": 0, "x_mm": ' + n + b', "y_mm": ' + n + b"}]}"))
        add("merge slot number %s" % label, lambda n=number: text_call(
            json.dumps(bambu()[0]).encode(), json.dumps(bambu()[1])[:-1].encode()
            + b', "merge_sources": [{"source_id": "a", "slots": [{"source_slot_id": ' + n + b', "source_slot_index": '
            + n + b', "slot_name": "s", "material_id": "m", "preview_color": "#000000"}]}]}'))
        add("prusa number %s" % label, lambda n=number: text_call(
            json.dumps(two_tool()).replace('"temperature": [215, 240]', '"temperature": [215, %s]' % n.decode())
            .replace("[0, 70, 70, 0]", "[0, %s, 70, 0]" % n.decode()).encode(),
            json.dumps(PRUSA)[:-1].encode() + b', "layer_height": ' + n + b', "wipe_tower_x": ' + n + b"}"))
        add("builtin number %s" % label, lambda n=number: text_call(
            None, json.dumps(ORCA)[:-1].encode() + b', "layer_height": ' + n + b"}"))
    for text in ("nan", "NaN", "inf", "-inf", "Infinity", "1e400", "-0", "1e308", "-1e308", "0x10", " 1"):
        add("project number text %s" % text, lambda t=text: ("dict", {
            **bambu()[0], "flush_volumes_matrix": [t] * 16, "flush_volumes_vector": [t] * 8, "nozzle_temperature": [t] * 4,
            "layer_height": t, "prime_tower_width": t, "wipe_tower_x": [t], "flush_multiplier": [t]}, bambu()[1]))
        add("request number text %s" % text, lambda t=text: ("dict", *bambu(
            layer_height=t, prime_tower_width=t, wipe_tower_x=t, process_settings={"wall_loops": t})))
        add("merge number text %s" % text, lambda t=text: ("dict", *merge(1, {
            **bambu()[0], "flush_volumes_matrix": [t] * 16, "nozzle_temperature": [t] * 4})))
    return cases


def run_case(name):
    """In the child: builds one case, calls the module, prints one JSON line."""
    import zorvik_metadata as zm

    kind, project, request = case_table()[name]()
    before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    started = time.perf_counter()
    outcome = {"name": name}
    try:
        if kind == "dict":
            result = zm.compose_project_settings(project, request)
        elif kind == "builtin":
            result = zm.compose_project_settings(request)
        elif kind == "resolve":
            result = zm.resolve_project_materials(request)
        elif project is None:
            result = zm.compose_project_settings(request)
        else:
            result = zm.compose_project_settings(project, request)
        size = len(result) if isinstance(result, str) else len(json.dumps(result))
        outcome.update(outcome="ok", output_bytes=size)
    except (ValueError, zm.ProjectValidationError) as error:
        outcome.update(outcome=type(error).__name__, message=str(error)[:300])
    except Exception as error:  # noqa: BLE001 - any other class is a finding
        outcome.update(outcome="FINDING " + type(error).__name__, message=repr(error)[:300])
    outcome["seconds"] = round(time.perf_counter() - started, 3)
    outcome["rss_mb_before"] = before // 1024
    outcome["rss_mb_peak"] = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss // 1024
    print(json.dumps(outcome), flush=True)


def main(argv):
    if argv[:1] == ["--case"]:
        return run_case(argv[1])
    timeout, rss_limit, filters = 120.0, 2048, []
    while argv:
        option = argv.pop(0)
        if option == "--timeout":
            timeout = float(argv.pop(0))
        elif option == "--rss-mb":
            rss_limit = int(argv.pop(0))
        else:
            filters.append(option)
    findings = 0
    for name in case_table():
        if filters and not any(f in name for f in filters):
            continue
        try:
            done = subprocess.run([sys.executable, __file__, "--case", name], capture_output=True, text=True,
                                  timeout=timeout, errors="replace")
        except subprocess.TimeoutExpired:
            print(json.dumps({"name": name, "outcome": "FINDING timeout"}), flush=True)
            findings += 1
            continue
        lines = [line for line in done.stdout.splitlines() if line.startswith("{")]
        if done.returncode != 0 or not lines:
            tail = (done.stderr or "")[-1500:]
            print(json.dumps({"name": name, "outcome": "FINDING exit %d" % done.returncode, "stderr": tail}), flush=True)
            findings += 1
            continue
        outcome = json.loads(lines[-1])
        grown = outcome["rss_mb_peak"] - outcome["rss_mb_before"]
        if outcome["outcome"].startswith("FINDING") or grown > rss_limit:
            findings += 1
            outcome["outcome"] = outcome["outcome"] if grown <= rss_limit else "FINDING rss +%d MB" % grown
        print(json.dumps(outcome), flush=True)
    print("%d findings" % findings)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
