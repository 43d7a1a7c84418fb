"""Fuzzes the module's built functions with atheris and a structured JSON mutator.

    python scripts/fuzz/fuzz_module.py TARGET [libFuzzer options] [crash files to replay]

TARGET is one of: wipe_tower, project_template, machine_registry, data_readers, metadata,
source_readers, template_import, composition. See
scripts/fuzz/README.md for the sanitizer environment and a bounded run.

Every call must either return valid JSON (or a dict) or raise exactly ValueError,
ProjectValidationError or RuntimeError with a readable message; anything else, a crash, a
sanitizer report, a hang (-timeout) or a runaway allocation (-rss_limit_mb) is a finding.
"""
import atexit
import decimal
import glob
import json
import os
import random
import re
import shutil
import sys
import tempfile
from xml.etree import ElementTree
from pathlib import Path

import atheris

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from json_mutator import Mutator, decode_arguments, dump, encode_arguments, load  # noqa: E402
from xml_mutator import mutate_xml, point_list  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]
DATA = ROOT / "zorvik_metadata_data"
WORK = Path(tempfile.mkdtemp(prefix="zorvik-fuzz-"))
atexit.register(shutil.rmtree, WORK, ignore_errors=True)  # a copy of the sanitized module is large


def _import_module_copy():
    """The built module, copied beside a data directory the driver owns."""
    module_dir = Path(os.environ.get("ZORVIK_MODULE_DIR", ROOT / "build" / "test-sanitize" / "python"))
    built = glob.glob(str(module_dir / "zorvik_metadata*.so"))
    if not built:
        raise SystemExit(f"no built module in {module_dir}; set ZORVIK_MODULE_DIR")
    shutil.copy2(built[0], WORK)
    sys.path.insert(0, str(WORK))
    import zorvik_metadata

    return zorvik_metadata


zm = _import_module_copy()
ALLOWED = (ValueError, RuntimeError, zm.ProjectValidationError)


class Finding(Exception):
    """An outcome the module must never produce."""


def check_error(error):
    # A point coordinate out of the double range passes as the standard library's own error.
    if type(error) is IndexError and str(error) == "stod argument out of range":
        return
    # A dictionary holding a lone surrogate cannot be passed as UTF-8; Python says so with its own
    # ValueError subclass before the module runs.
    if type(error) is UnicodeEncodeError and "surrogates not allowed" in str(error):
        return
    if type(error) not in ALLOWED:
        raise Finding(f"unexpected exception class {type(error).__name__}: {error!r}") from error
    message = str(error)
    if not message or "unknown exception" in message.lower():
        raise Finding(f"unclear message: {message!r}") from error


def result_signature(value):
    """The shape of a result: its type and its first top-level keys."""
    if isinstance(value, dict):
        parts = []
        for key in sorted(key for key in value if len(key) < 40)[:12]:
            member = value[key]
            inner = sorted(k for k in member if len(k) < 40)[:8] if isinstance(member, dict) else []
            parts.append(key + ("{" + ",".join(inner) + "}" if inner else ":" + type(member).__name__))
        return "ok:" + ",".join(parts)
    return "ok:" + type(value).__name__


def check_json_text(text):
    if not isinstance(text, str):
        raise Finding(f"result is not text: {type(text).__name__}")
    try:
        return result_signature(json.loads(text))
    except ValueError as error:
        raise Finding(f"result is not JSON: {text[:200]!r}") from error


def outcome_signature(error):
    """The shape of an outcome: its message with the variable parts dropped."""
    message = re.sub(r"[0-9]+", "#", str(error))
    return type(error).__name__ + ":" + re.sub(r"'[^']*'|: .*$", "_", message)[:80]


def guarded(call, *args, check=check_json_text):
    """Runs one call and returns its outcome signature."""
    try:
        result = call(*args)
    except Finding:
        raise
    except Exception as error:  # every failure must be one of the module's own
        check_error(error)
        return outcome_signature(error)
    return check(result) or "ok"


class Feedback:
    """Inputs that showed an outcome not seen before; mutation starts from them too, since the
    gcc-built module gives libFuzzer no coverage of its own."""

    def __init__(self):
        self.seen = set()
        self.inputs = []

    def record(self, signature, data):
        if signature not in self.seen:
            self.seen.add(signature)
            self.inputs.append(bytes(data))
            if os.environ.get("ZORVIK_FUZZ_VERBOSE"):
                print(f"new outcome #{len(self.seen)}: {signature}", file=sys.stderr)

    def pick(self, data, rng):
        return rng.choice(self.inputs) if self.inputs and rng.random() < 0.5 else data


FEEDBACK = Feedback()


def _dump(value):
    return json.dumps(value, ensure_ascii=False).encode("utf-8", "surrogatepass")


# -- wipe tower --------------------------------------------------------------------------

DIALECT = {
    "enabled_key": "enable_prime_tower", "x_key": "wipe_tower_x", "y_key": "wipe_tower_y",
    "width_key": "prime_tower_width", "rotation_key": "wipe_tower_rotation_angle",
    "process_difference_key": "different_settings_to_system",
}
WALL_DIALECT = dict(DIALECT, record_process_differences=True,
                    wall_type={"key": "wipe_tower_wall_type", "values": {"rib": "rib", "rectangle": "rectangle"},
                               "source_url": "https://example.invalid/x"})
WIPE_SEEDS = [
    [_dump({"different_settings_to_system": ["", "machine_key"], "wipe_tower_x": ["10", "20"],
            "wipe_tower_y": ["30", "40"]}),
     _dump({"enabled": True, "width_mm": 35.5, "rotation_deg": -0.0, "wall_type": "rib",
            "positions": [{"plate_index": 0, "x_mm": 1.5, "y_mm": -0}, {"plate_index": 1, "x_mm": 1e-7, "y_mm": 2}]}),
     _dump(WALL_DIALECT)],
    [_dump({"different_settings_to_system": ["a;b"]}), b'{"positions":[{"plate_index":0,"x_mm":-0,"y_mm":-0.0}]}',
     _dump(DIALECT)],
    [b"{}", b'{"enabled":false,"width_mm":null}', _dump(dict(DIALECT, record_process_differences=False))],
    [b'{"k":"v"}', b'{"enabled":true}', b'{"project_format":"prusa3"}'],
    [_dump({"d": ["x;y"], "x": [str(i) for i in range(300)], "y": ["-0"] * 300}),
     b'\xef\xbb\xbf {"rotation_deg" : -0.0e-0 , "positions" : [ {"y_mm":-0,"plate_index":255,"x_mm":-0.0},'
     b'{"plate_index":256,"x_mm":1e300,"y_mm":-5e-324}, {"plate_index":18446744073709551615,"x_mm":1,"y_mm":1}]}',
     _dump({"enabled_key": "e", "x_key": "x", "y_key": "y", "width_key": "w", "rotation_key": "r",
            "process_difference_key": "d"})],
    [b'{"different_settings_to_system":[""]}', b'{"positions":[{"plate_index":0,"x_mm":-0,"y_mm":0}],"width_mm":1e-300}',
     _dump(DIALECT)],
]


def expected_number_text(literal):
    """What the patch must write for a settings number literal: a negative zero (whatever its
    spelling) as "-0", any other value as its shortest round-trip digits without an exponent."""
    value = float(literal)
    if value == 0 and literal.startswith("-"):
        return "-0"
    text = format(decimal.Decimal(repr(value)), "f")
    return text.rstrip("0").rstrip(".") if "." in text else text


def check_patched_numbers(result, settings_text, dialect_text):
    """Oracle for a successful patch: every written coordinate and the rotation are the texts
    their literals call for (the negative-zero scan of the raw text included)."""
    try:
        settings = json.loads(settings_text.decode("utf-8-sig"), parse_float=str, parse_int=str)
        dialect = json.loads(dialect_text.decode("utf-8-sig"))
    except ValueError:
        return
    project = json.loads(result)
    for position in settings.get("positions") or []:
        index = int(position["plate_index"])
        for member, key in (("x_mm", "x_key"), ("y_mm", "y_key")):
            written = project[dialect[key]][index]
            if written != expected_number_text(position[member]):
                raise Finding(f"{member} {position[member]!r} written as {written!r}")
    if settings.get("rotation_deg") is not None:
        written = project[dialect["rotation_key"]]
        if written != expected_number_text(settings["rotation_deg"]):
            raise Finding(f"rotation_deg {settings['rotation_deg']!r} written as {written!r}")


def run_wipe_tower(args):
    project, settings, dialect = (args + [b"{}"] * 3)[:3]
    project, settings, dialect = project or b"", settings or b"", dialect or b""

    def check(result):
        signature = check_json_text(result)
        check_patched_numbers(result, settings, dialect)
        return signature

    return guarded(zm.patch_wipe_tower, project, settings, dialect, check=check)


# -- templates ---------------------------------------------------------------------------

SPILL = "Compensate for filament spillage during waiting temperature"
TEMPLATE_SEEDS = [
    [_dump({"printer_model": "Bambu Lab X1 Carbon", "version": "1.9.0.1",
            "different_settings_to_system": ["a;b", "c"], "filament_settings_id": ["Old 0.4 nozzle", "x"],
            "print_settings_id": "0.20mm Standard @BBL X1C 0.4 nozzle", "compatible_printers": ["M 0.4 nozzle"],
            "change_filament_gcode": "G1\r\n; FLUSH_START\n" + SPILL + "\nM400\r" + SPILL, "type": "machine"}),
     _dump({"printer_model": "M", "printable_area": ["0x0", " 256x0 ", 5], "nozzle_diameter": ["0.6"],
            "different_settings_to_system": "z;y", "default_filament_profile": ["Generic PLA @M 0.4 nozzle"],
            "default_print_profile": "P @M 0.4 nozzle", "machine_start_gcode": "G28", "extruder_clearance": "1"}),
     _dump({"project_template_kind": "compatibility", "slicer_id": "OrcaSlicer", "source_version": "2.4.2",
            "legacy_nozzle_size": "0.4", "registry_nozzle_size": "0.6"})],
    [b"{}", None, b'{"project_template_kind":"minimal"}'],
    [_dump({"different_settings_to_system": "", "filament_settings_id": " x ", "version": "1.2.3"}),
     _dump({"machine_max_speed": ["1"], "extruder_offset": ["0x0"], "printer_model": " P ", "inherits": "i",
            "filament_settings_id": [], "default_filament_profile": ["  F @P 0.4 nozzle "],
            "different_settings_to_system": ["a;;b", None, 3], "printable_area": [None, True, 1.5, {"a": 1}]}),
     _dump({"project_template_kind": "compatibility", "slicer_id": "FlashStudio", "source_version": "01.2.3",
            "legacy_nozzle_size": "0.4", "registry_nozzle_size": "0.8"})],
    [b'{"a":1}', b'{"z":"1","type":"m"}', b'{"project_template_kind":"none"}'],
    [_dump({"version": "01.02", "printer_model": "M"}), _dump({"printer_variant": "0.4"}),
     _dump({"slicer_id": " FlashStudio ", "source_version": "1.7.18", "project_template_kind": "printer",
            "legacy_nozzle_size": 0.4, "registry_nozzle_size": None})],
]
REGISTRY_SEEDS = [
    [_dump({"different_settings_to_system": ["x;y", "z"], "nozzle_temperature": ["1"], "keep": "k",
            "printer_model": "M"}),
     _dump({"protected_process_settings": {"nozzle_temperature": "250", "wall_loops": {"a": 1}},
            "line_width_settings": {"line_width": "0.42"}, "source_profile_name": "Src 0.4", "slot_count": 2,
            "slicer_id": "QIDIStudio", "source_version": "02.07", "nozzle_size": "0.4",
            "default_application_metadata": "BambuStudio-02.00.00.50"})],
    [b"null", b'{"protected_process_settings":{},"slot_count":256}'],
    [b'{"a":1}', b'{"source_version":"1.7.18","slicer_id":"FlashStudio"}'],
    [b'{"printer_extruder_id":null}', b'{"source_version":"1","slicer_id":"OrcaSlicer","protected_process_settings":{}}'],
]


def run_project_template(args):
    base, registry, options = (args + [b"{}"] * 3)[:3]
    return guarded(zm.assemble_project_template, base or b"", registry, options or b"")


def run_machine_registry(args):
    settings, options = (args + [b"{}"] * 2)[:2]
    return guarded(zm.assemble_machine_registry_template, settings or b"", options or b"")


# -- data readers ------------------------------------------------------------------------

ORCA = "orca-slicer-2.4.2.json"
PRUSA = "prusa-slicer-3.0.0-alpha12.json"
SYMLINK = "symlink:"  # a file entry whose text is a link target instead of content


def data_seed():
    """A small real data tree: OrcaSlicer and PrusaSlicer with what their queries read."""
    files = {}
    for name in ("translations/supported-targets.json", f"translations/targets/{ORCA}",
                 f"translations/targets/{PRUSA}", f"translations/native-fields/{ORCA}",
                 "native_project_sources/prusa-3/schema.json", "native_project_sources/prusa-3/catalog.json"):
        files[name] = (DATA / name).read_bytes()
    index = json.loads((DATA / "native_project_sources/source-index.json").read_text())
    sources = [s for s in index["sources"] if s["slicer_id"] == "OrcaSlicer"]
    pending = [s["machine_profile_path"] for s in sources]
    needed = set()
    while pending:
        path = pending.pop()
        if path not in needed:
            needed.add(path)
            pending += list(index["references"].get(path, {}).values())
    index = {"schema_version": 1, "sources": sources,
             "references": {k: v for k, v in index["references"].items() if k in needed}}
    files["native_project_sources/source-index.json"] = _dump(index)
    for path in sorted(needed):
        files["native_project_sources/" + path] = (DATA / "native_project_sources" / path).read_bytes()
    return files


DATA_DIR = WORK / "zorvik_metadata_data"


def lay_out(files):
    shutil.rmtree(DATA_DIR, ignore_errors=True)
    DATA_DIR.mkdir()
    for relative, content in files.items():
        is_link = relative.startswith(SYMLINK)
        relative = relative[len(SYMLINK):] if is_link else relative
        path = Path(os.path.normpath(DATA_DIR / relative))
        if not path.is_relative_to(DATA_DIR) or path == DATA_DIR:
            continue
        try:
            path.parent.mkdir(parents=True, exist_ok=True)
            if is_link:
                path.symlink_to(content.decode("latin-1"))
            else:
                path.write_bytes(content)
        except (OSError, ValueError):
            continue


def check_dict(result):
    if not isinstance(result, dict):
        raise Finding(f"result is not a dict: {type(result).__name__}")
    return result_signature(result)


def run_data_readers(files, versions):
    lay_out(files)
    signatures = [guarded(zm.list_targets, check=check_dict)]
    for slicer, version in (("OrcaSlicer", versions[0]), ("PrusaSlicer", versions[1])):
        signatures.append(guarded(zm.metadata_target, slicer))
        signatures.append(guarded(zm.list_machines, slicer, version, check=check_dict))
        signatures.append(guarded(zm.native_project_source_catalog, slicer))
        signatures.append(guarded(zm.list_native_fields, slicer, version, check=check_dict))
    return "|".join(signatures)


PROFILE_DIR = "orca-slicer-2.4.2/G/"


def profile_graph(files, rng):
    """Replaces the machine profiles with a generated inherits/include graph: long chains near
    the 48-profile limit, wide diamonds, cycles and dangling edges."""
    index = load(files.get("native_project_sources/source-index.json", b"")) if rng.random() < 0.9 else None
    index = json.loads(dump(index)) if index is not None else None
    if not isinstance(index, dict) or not isinstance(index.get("sources"), list):
        index = json.loads(data_seed()["native_project_sources/source-index.json"])
    count = rng.choice([2, 10, 47, 48, 49, 50, 120])
    width = rng.choice([1, 1, 2, 3])
    shape = rng.choice(["chain", "ladder", "cycle", "random", "repeat"])
    names = [f"p{i}" for i in range(count)]
    references = {}
    for i, name in enumerate(names):
        profile = {"name": name, "nozzle_diameter": [str(i)], "printer_model": name, f"k{i}": "v"}
        edges = {}
        if shape == "repeat":  # one large base reached many times
            if i == count - 1:
                profile.update({f"s{j}": str(j) for j in range(rng.choice([10, 1000, 70000]))})
            parents = [names[-1]] * rng.choice([2, 100, 5000]) if i < count - 1 else []
        elif shape == "random":
            parents = rng.sample(names, min(width, count))
        elif shape == "cycle":
            parents = [names[(i + 1) % count]]
        else:
            parents = names[i + 1:i + 1 + width]
        if parents:
            profile["inherits"] = parents[0]
            edges[f"inherits:{parents[0]}"] = PROFILE_DIR + parents[0] + ".json"
        if len(parents) > 1 or shape == "ladder":
            includes = parents if shape in ("ladder", "repeat") else parents[1:]
            if includes:
                profile["include"] = includes
                for include in includes:
                    edges[f"include:{include}"] = PROFILE_DIR + include + ".json"
        if rng.random() < 0.02 and edges:
            edges.pop(rng.choice(sorted(edges)))
        references[PROFILE_DIR + name + ".json"] = edges
        files["native_project_sources/" + PROFILE_DIR + name + ".json"] = _dump(profile)
    for source in index["sources"]:
        if isinstance(source, dict):
            source["machine_profile_path"] = PROFILE_DIR + rng.choice(names[:3]) + ".json"
    if not isinstance(index.get("references"), dict):
        index["references"] = {}
    index["references"].update(references)
    files["native_project_sources/source-index.json"] = _dump(index)


def encode_data(files, versions):
    return json.dumps({"files": {k: v.decode("latin-1") for k, v in files.items()},
                       "versions": versions}).encode()


def decode_data(data):
    try:
        decoded = json.loads(data)
        files = {k: v.encode("latin-1", "replace") for k, v in decoded["files"].items()}
        # Texts Python cannot pass as UTF-8 never reach the module; drop their lone surrogates.
        versions = [str(v).encode("utf-8", "replace").decode() for v in decoded["versions"]][:2]
        return files, (versions + ["", ""])[:2]
    except (ValueError, KeyError, TypeError, AttributeError):
        return None


# -- metadata composition and source import ----------------------------------------------

TESTS = ROOT / "tests"
SLICERS = [("BambuStudio", "02.08.02.61"), ("OrcaSlicer", "2.4.2"), ("QIDIStudio", "02.07.02.60"),
           ("ElegooSlicer", "1.5.3.5"), ("AnycubicSlicerNext", "2.0.0.3"), ("FlashStudio", "1.7.18"),
           ("SnapmakerOrca", "2.4.0"), ("PrusaSlicer", "3.0.0-alpha12"), ("OrcaSlicer", ""), ("Nope", "")]
POINT_KEYS = ["printable_area", "bed_exclude_area", "extruder_printable_area"]


def _request_text(rng=None, index=0):
    slicer, version = SLICERS[rng.randrange(len(SLICERS)) if rng else index]
    return _dump({"slicer_id": slicer, "application_version": version})


def _test_helpers(folder, *names):
    """The tests' own input builders, imported from their folder."""
    sys.path.insert(0, str(TESTS / folder))
    try:
        return [__import__(name) for name in names]
    finally:
        sys.path.pop(0)


def metadata_seeds():
    (inputs,) = _test_helpers("metadata", "compose_inputs")
    ranges = {"objects": [{"model_index": 1, "ranges": [{"min_z": 0, "max_z": 2.5, "layer_height_mm": 0.1,
                                                          "use_default_extruder": True, "infill_density_percent": 15}]}]}
    summary = {"bbox_all": [0, 0, 1, 1], "filament_colors": ["#FFF"], "layer_height": "0.2", "nozzle_diameter": "0.4",
               "name": "n", "bed_type": "b"}
    seeds = []
    for target in inputs.ORDINARY_TARGETS[:3]:
        seeds.append([_dump(inputs.project()), _dump(inputs.plain_request(target)), _dump(ranges), b"0.08"])
        seeds.append([_dump(inputs.project(filament_colour=["#FF0000", "#00FF00"])),
                      _dump(inputs.merged_request([inputs.merged_object(target=target),
                                                   inputs.merged_object(model_index=2, assembly_id=11,
                                                                        parts=((30, 1), (31, 2)), target=target)],
                                                  target)),
                      b'{"model_index":1,"ranges":[{"min_z":-0,"max_z":1e-300}]}', b"-0"])
    seeds.append([_dump(inputs.project()),
                  _dump(inputs.plain_request(component_inputs={"plate_summary": summary,
                                                               "layer_config_ranges": ranges["objects"][0]})),
                  b'{"objects":[]}', b"1e400"])
    return seeds


def _xml_strings(value, rng):
    """Mutates one XML text held in a request (members named *_xml)."""
    holders = []
    stack = [value]
    while stack:
        item = stack.pop()
        if isinstance(item, dict):
            for key, member in item.items():
                if key.endswith("_xml") and isinstance(member, str):
                    holders.append((item, key))
                else:
                    stack.append(member)
        elif isinstance(item, list):
            stack.extend(item)
    if not holders:
        return False
    owner, key = rng.choice(holders)
    owner[key] = mutate_xml(owner[key].encode("utf-8", "replace"), rng).decode("utf-8", "replace")
    return True


def mutate_embedded_xml(data, rng):
    try:
        value = json.loads(data)
    except (ValueError, RecursionError):
        return None
    return _dump(value) if _xml_strings(value, rng) else None


def with_point_lists(data, rng):
    """A project whose bed shapes are long point lists, as texts or arrays."""
    try:
        value = json.loads(data)
    except (ValueError, RecursionError):
        return None
    if not isinstance(value, dict):
        return None
    text = point_list(rng).decode()
    value[rng.choice(POINT_KEYS)] = rng.choice([text, [text], text.split(",")[:300000]])
    return _dump(value)


def check_xml_text(result):
    if not isinstance(result, str):
        raise Finding(f"result is not text: {type(result).__name__}")
    if result:
        try:
            ElementTree.fromstring(result)
        except ElementTree.ParseError as error:
            raise Finding(f"result is not XML: {result[:200]!r}") from error
    return "ok:xml" if result else "ok:empty"


def _loads_dict(data):
    try:
        value = json.loads(data)
    except (ValueError, RecursionError):
        return None
    return value if isinstance(value, dict) else None


def _number(data, fallback):
    try:
        return float(data)
    except ValueError:
        return fallback


def run_metadata(args):
    project, request, ranges, height = (args + [b"{}"] * 4)[:4]
    project, request, ranges = project or b"", request or b"", ranges or b""
    signatures = [guarded(zm.compose_model_metadata, project, request)]
    project_dict, request_dict = _loads_dict(project), _loads_dict(request)
    if project_dict is not None and request_dict is not None:
        signatures.append(guarded(zm.compose_model_metadata, project_dict, request_dict, check=check_dict))
    signatures.append(guarded(zm.serialize_layer_config_ranges, ranges, _number(height or b"", 0.2),
                              check=check_xml_text))
    return "|".join(signatures)


def source_seeds():
    conftest, members = _test_helpers("source_import", "conftest", "template_members")
    settings = _dump(members.SETTINGS)
    layout_project = _dump(dict(members.SETTINGS, bed_exclude_area=["0x0,10x0,10x10,0x10"],
                                extruder_printable_area=["0x0,256x0,256x256,0x256"], wipe_tower_x=["10"],
                                prime_tower_width="35", nozzle_diameter=["0.4", "0.6"]))
    placement = b'{"requires_manual_adjustment":true,"warning_code":" tower_outside "}'
    seeds = []
    for index, slicer in enumerate(members.SAVED_BY):
        model, slice_info = (text.encode() for text in members.saved_by(slicer))
        parts = conftest.model_settings(("A", "1"), ("B", "2"), ("C", "256")).encode()
        seeds.append([settings if index % 2 else layout_project, parts, _request_text(index=index % 8), model,
                      slice_info, placement])
    prusa = _dump(members.prusa_project())
    seeds.append([prusa, b"<config/>", _request_text(index=7), conftest.model_xml(
        ("Application", "PrusaSlicer-3.0.0-alpha12")).encode(), None, None])
    return seeds


def run_source_readers(args):
    project, model_settings, request, model, slice_info, placement = (args + [None] * 6)[:6]
    project, model_settings, request = project or b"{}", model_settings or b"", request or b"{}"
    return "|".join([
        guarded(zm.source_material_settings_parts, request),
        guarded(zm.extract_source_material_slots, project, model_settings, request),
        guarded(zm.read_project_layout, project, request),
        guarded(zm.read_placement_warnings, placement),
        guarded(zm.read_source_metadata, project, model_settings, request, model, slice_info, placement),
        guarded(zm.read_model_object_metadata, model or b""),
    ])


def template_seeds():
    conftest, members = _test_helpers("source_import", "conftest", "template_members")
    seeds = []
    plate = [("bed_type", "Cool Plate")]
    for index, slicer in enumerate(members.SAVED_BY):
        model, slice_info = (text.encode() for text in members.saved_by(slicer))
        seeds.append([_dump(members.SETTINGS), model, slice_info, members.model_settings_xml(plate).encode(),
                      members.plate_sidecar("Textured PEI Plate").encode(), _request_text(index=index),
                      _dump(members.SETTINGS), slicer.encode(), rng_free_text(index), b"Default"])
    prusa = _dump(members.prusa_project())
    seeds.append([prusa, conftest.model_xml(("Application", "PrusaSlicer-3.0.0-alpha12")).encode(), None, None, None,
                  _request_text(index=7), _dump(members.prusa_project(tool_count=2)), b"PrusaSlicer", b"PrusaSlicer",
                  b"satin"])
    return seeds


def rng_free_text(index):
    return [b"", b"Cool Plate", b"Textured PEI Plate", b"Default", b"prusa-sheet:satin"][index % 5]


def run_template_import(args):
    settings, model, slice_info, model_settings, sidecar, request, expected, first, second, third = (
        args + [None] * 10)[:10]
    settings, request, expected = settings or b"{}", request or b"{}", expected or b"{}"
    first, second = first or b"", second or b""
    return "|".join([
        guarded(zm.template_import_parts, request),
        guarded(zm.detect_template_source, model, slice_info),
        guarded(zm.import_template_metadata, settings, model, slice_info, model_settings, sidecar, request, False),
        guarded(zm.import_template_metadata, settings, model, slice_info, model_settings, sidecar, request, True),
        guarded(zm.validate_template_hardware, settings, expected, first, second, check=lambda result: "ok"),
        guarded(zm.resolve_template_build_plate, request, second, first, third, second),
    ])


# -- project settings composition ---------------------------------------------------------

from hostile_composition import PALETTE, PRUSA as PRUSA_TARGET, two_tool  # noqa: E402


def _merge_slot(slot_id, index, colour, name=None):
    mapping = {"source_slot_id": slot_id, "slot_name": name or "slot %d" % slot_id,
               "material_id": (name or "m%d" % slot_id).lower(), "preview_color": colour}
    if index is not None:
        mapping["source_slot_index"] = index
    return mapping


def composition_seeds():
    """Saved projects of every packaged target on every road, the built-in road and PrusaSlicer 3."""
    (saved,) = _test_helpers("project_settings", "saved_projects")
    (prusa,) = _test_helpers("prusa3", "native_projects")
    seeds = []
    for index, slicer in enumerate(sorted(saved.TARGET_FILES)):
        target, request, project = saved.saved_project(slicer, slots=1 + index % 4)
        text = _dump(project)
        hardware = {key: request[key] for key in ("slicer_id", "application_version")}
        seeds.append([text, _dump({**request, "material_mode": "preserve_template",
                                   "filament_colour": ["#000000", "#FFFFFF"], "filament_source_slots": [None, 0],
                                   "wipe_tower_positions": [{"plate_index": 0, "x_mm": -0, "y_mm": 5}]})])
        seeds.append([text, _dump({**request, "material_mode": "target_native_preset", "material_uid": "material:pla",
                                   "filament_slot_mode": "compact", "disable_cut_retraction": True,
                                   "process_settings": {"layer_height": "0.16"}})])
        seeds.append([text, _dump({**hardware, "hardware_mode": ["preserve_source", "auto"][index % 2],
                                   "source_materials": PALETTE})])
        _, _, other = saved.saved_project(slicer, slots=1 + index % 4)
        other["filament_colour"] = ["#AA0000", "#00AA00", "#0000AA", "#AAAAAA"][:len(other["filament_colour"])]
        sources = [{"source_id": "base", "slots": [_merge_slot(k, None, project["filament_colour"][k])
                                                   for k in range(len(project["filament_colour"]))]},
                   {"source_id": "other", "project_settings": other, "slots": [_merge_slot(40, 0, "#AA0000")]}]
        seeds.append([text, _dump({**request, "material_mode": "preserve_template", "merge_sources": sources})])
    orca = {"project_source": "zorvik_native", "slicer_id": "OrcaSlicer", "application_version": "2.4.2",
            "nozzle_uid": "nozzle:0.4mm", "source_materials": [{"material_type": "PLA", "colour": "#FF0000"},
                                                               {"material_type": "PETG", "colour": "#00FF00"}]}
    seeds.append([None, _dump({**orca, "machine_uid": "bambu:x1c", "process_settings": {"precise_outer_wall": "1"}})])
    seeds.append([None, _dump({**orca, "machine_uid": "voron:v2_4_350"})])
    seeds.append([None, _dump({**orca, "machine_uid": "bambu:x1c", "native_filament_profile_names": ["Nope", ""]})])
    for source in zm.list_machines("PrusaSlicer")["sources"][:3]:
        seeds.append([None, _dump({**PRUSA_TARGET, "project_source": "zorvik_native",
                                   "machine_uid": source["machine_uid"], "nozzle_uid": source["nozzle_uid"],
                                   "source_materials": [{"material_type": "PLA", "colour": "#00AA00"}]})])
    two = two_tool()
    other = json.loads(json.dumps(two))
    other["configuration"]["project_settings"].update(extruder_colour=["#111111", "#222222"],
                                                      wiping_volumes_matrix=[0, 90, 80, 0])
    single = two_tool()
    single["preset"]["hw_config"].update(model="MK4S", tool_count=1)
    del single["preset"]["hw_config"]["tools"]["1"], single["preset"]["materials"][1]
    single["configuration"]["filament_settings"] = {key: value[:1] for key, value in
                                                    single["configuration"]["filament_settings"].items()}
    single["configuration"]["project_settings"] = {"extruder_colour": ["#FF8000"]}
    seeds.append([_dump(single), _dump({**PRUSA_TARGET, "layer_height": 0.15,
                                                         "process_settings": {"wall_loops": 3},
                                                         "enable_prime_tower": "1", "wipe_tower_x": 120})])
    seeds.append([_dump(prusa.mk4s_project()), _dump({**PRUSA_TARGET, "hardware_mode": "auto"})])
    seeds.append([_dump(two), _dump({**PRUSA_TARGET, "filament_source_slots": [1, 0], "source_materials": [
        {"material_type": "PETG"}, {"material_type": "PLA+", "native_settings": {"temperature": "220"}}],
        "source_slot_colours": {" 1": "#abcdef"}})])
    seeds.append([_dump(two), _dump({**PRUSA_TARGET, "merge_sources": [
        {"source_id": "a", "slots": [_merge_slot(4, 1, "#000000", "PETG"), _merge_slot(2 ** 64 - 1, 0, "#FF8000", "PLA")]},
        {"source_id": "b", "project_settings": other, "slots": [_merge_slot(2 ** 64 - 1, 0, "#FF8000", "PLA")]}]})])
    return seeds


BIG_NUMBERS = [256, 257, 2 ** 31, 2 ** 32 + 1, 2 ** 63, 2 ** 64 - 1, -1, 1e308, -0.0]


def hostile_request(data, rng):
    """A request one of whose counts or ids is near a limit: slots, sources, palettes, tower plates."""
    value = _loads_dict(data)
    if value is None:
        return None
    roll = rng.randrange(7)
    big = rng.choice(BIG_NUMBERS)
    count = rng.choice([256, 257, 1000])
    if roll == 0:
        value["filament_source_slots"] = [rng.choice([big, None, 0]) for _ in range(count)]
    elif roll == 1:
        value["source_materials"] = [dict(rng.choice(PALETTE)) for _ in range(count)]
    elif roll == 2:
        value["filament_colour"] = ["#%06X" % k for k in range(count)]
    elif roll == 3:
        value["wipe_tower_positions"] = [{"plate_index": rng.choice([big, k]), "x_mm": 1, "y_mm": 2}
                                         for k in range(rng.choice([1, 300]))]
    elif roll == 4 and isinstance(value.get("merge_sources"), list) and value["merge_sources"]:
        first = value["merge_sources"][-1]
        value["merge_sources"] += [dict(first, source_id="s%d" % k) for k in range(rng.choice([10, 300, 3000]))]
    elif roll == 5 and isinstance(value.get("merge_sources"), list) and value["merge_sources"]:
        source = value["merge_sources"][0]
        source["slots"] = [_merge_slot(rng.choice([k, big]), rng.choice([k, big, None]), "#%06X" % k)
                           for k in range(count)] if isinstance(source, dict) else source
    else:
        value["default_filament_source_slot"] = big
        value["source_slot_colours"] = {str(big): "#000000"}
    return _dump(value)


def run_composition(args):
    project, request = (args + [None, None])[:2]
    request = request or b"{}"
    signatures = []
    if project is None:
        signatures.append(guarded(zm.compose_project_settings, request))
    else:
        signatures.append(guarded(zm.compose_project_settings, project, request))
    project_dict, request_dict = _loads_dict(project or b""), _loads_dict(request)
    if request_dict is not None:
        if project is None:
            signatures.append(guarded(zm.compose_project_settings, request_dict, check=check_dict))
            signatures.append(guarded(zm.resolve_project_materials, request_dict, check=check_dict))
        elif project_dict is not None:
            signatures.append(guarded(zm.compose_project_settings, project_dict, request_dict, check=check_dict))
    return "|".join(signatures)


# -- targets -----------------------------------------------------------------------------

EXTRA_KEYS = ["plate_index", "x_mm", "y_mm", "positions", "enabled", "width_mm", "rotation_deg", "wall_type",
              "project_format", "record_process_differences", "slot_count", "protected_process_settings",
              "line_width_settings", "source_profile_name", "default_application_metadata", "nozzle_size",
              "project_template_kind", "legacy_nozzle_size", "registry_nozzle_size", "source_version",
              "slicer_id", "printer_model", "filament_settings_id", "default_filament_profile", "version",
              "different_settings_to_system", "change_filament_gcode", "printable_area", "inherits", "include",
              "machine_profile_path", "references", "sources", "schema_version", "application_version",
              "target_contract", "process_settings_contract", "fields", "aliases", "source", "filename",
              "exact_application_definitions", "definitions", "conditions", "native_export_shape",
              "profile_groups", "items", "name", "print", "printer", "filament", "material_settings_contract",
              "availability", "compatibility_project", "nozzle_diameter", "targets", "merge_sources", "source_id",
              "slots", "source_slot_id", "source_slot_index", "material_id", "preview_color", "slot_name",
              "filament_source_slots", "source_materials", "material_type", "colour", "native_settings",
              "filament_colour", "material_mode", "hardware_mode", "filament_slot_mode", "project_source",
              "machine_uid", "nozzle_uid", "build_plate_uid", "material_uid", "wipe_tower_positions",
              "native_filament_profile_names", "native_filament_profile_name", "source_slot_colours",
              "default_filament_source_slot", "flush_volumes_matrix", "flush_volumes_vector",
              "wiping_volumes_matrix", "process_settings", "filament_multi_colour"]
EXTRA_STRINGS = ["none", "minimal", "compatibility", "printer", "FlashStudio", "QIDIStudio", "OrcaSlicer",
                 "ElegooSlicer", "BambuStudio-", "prusa3", "process", "2.4.2", "3.0.0-alpha12", "PrusaSlicer",
                 "preserve_template", "target_native_preset", "preserve_source", "auto", "target_binding",
                 "compact", "preserve", "zorvik_native", "material:pla", "material:petg", "bambu:x1c"]


def argument_target(seeds, run, kinds=None):
    """`kinds` names how each argument mutates: "json" (the default), "project" (JSON that may
    get long point lists), "request" (a packaged target's selection, sometimes damaged),
    "embedded" (JSON whose *_xml members mutate as XML), "xml" or "text"."""
    kinds = kinds or []
    trees = [load(a) for seed in seeds for a, kind in zip(seed, kinds + ["json"] * len(seed))
             if a is not None and kind != "xml"]
    mutator = Mutator([t for t in trees if t is not None], EXTRA_KEYS, EXTRA_STRINGS)

    def test_one(data):
        args = decode_arguments(data)
        if args is not None:
            FEEDBACK.record(run(args), data)

    def mutate(data, max_size, seed):
        rng = random.Random(seed)
        args = decode_arguments(FEEDBACK.pick(data, rng))
        if args is None or rng.random() < 0.02:
            args = list(rng.choice(seeds))
        index = rng.randrange(len(args))
        if args[index] is None or rng.random() < 0.01:
            args[index] = None if args[index] is not None and rng.random() < 0.5 else rng.choice(
                [a for seed in seeds for a in seed if a is not None])
        else:
            args[index] = mutate_argument(args[index], kinds[index] if index < len(kinds) else "json", rng)
        if rng.random() < 0.05:  # cross one argument over from another seed
            other = rng.choice(seeds)
            position = rng.randrange(min(len(args), len(other)))
            args[position] = other[position]
        out = encode_arguments(args)
        return out if len(out) <= max_size else encode_arguments(list(rng.choice(seeds)))

    def mutate_argument(data, kind, rng):
        if kind == "xml":
            return mutate_xml(data, rng)
        if kind == "text":
            return mutator.text(rng).encode("utf-8", "surrogatepass") if rng.random() < 0.5 else rng.choice(
                [a for seed in seeds for a in seed if a is not None and len(a) < 100] or [b""])
        if kind == "request" and rng.random() < 0.8:
            return _request_text(rng)
        if kind == "embedded" and rng.random() < 0.4:
            return mutate_embedded_xml(data, rng) or data
        if kind == "composition" and rng.random() < 0.1:
            return hostile_request(data, rng) or data
        if kind == "project" and rng.random() < 0.03:
            return with_point_lists(data, rng) or data
        return mutator.mutate_text(data, rng)

    return test_one, mutate, [encode_arguments(seed) for seed in seeds]


def data_target():
    seed_files = data_seed()
    trees = [load(v) for v in seed_files.values()]
    mutator = Mutator([t for t in trees if t is not None], EXTRA_KEYS, EXTRA_STRINGS)
    versions = ["", "3.0.0-alpha12"]

    def test_one(data):
        decoded = decode_data(data)
        if decoded is not None:
            FEEDBACK.record(run_data_readers(*decoded), data)

    def mutate(data, max_size, seed):
        rng = random.Random(seed)
        decoded = decode_data(FEEDBACK.pick(data, rng)) or (dict(seed_files), list(versions))
        files, chosen = decoded
        roll = rng.random()
        names = sorted(files)
        if roll < 0.1:
            profile_graph(files, rng)
        elif roll < 0.8:
            name = rng.choice(names)
            files[name] = mutator.mutate_text(files[name], rng, rounds=rng.choice([1, 1, 1, 2, 4]))
        elif roll < 0.85 and names:
            del files[rng.choice(names)]
        elif roll < 0.9:  # an extra file or a link, often where the readers look
            folder = rng.choice(["translations/targets/", "native_project_sources/", "translations/native-fields/",
                                 "native_project_sources/orca-slicer-2.4.2/BBL/machine/"])
            name = folder + rng.choice(["x.json", "loop", "Bambu Lab X1 Carbon 0.4 nozzle.json", "a.JSON", ".json"])
            if rng.random() < 0.5:
                files[SYMLINK + name] = rng.choice([b"loop", b"../x.json", b"/dev/null", b".", b"..", b"a/b"])
            else:
                files[name] = files.get(rng.choice(names), b"{}")
        elif roll < 0.95:
            chosen[rng.randrange(2)] = mutator.text(rng)
        else:
            name = rng.choice(names)
            other = rng.choice(names)
            files[name] = files[other]
        out = encode_data(files, chosen)
        return out if len(out) <= max_size else encode_data(seed_files, versions)

    return test_one, mutate, [encode_data(seed_files, versions)]


TARGETS = {
    "wipe_tower": lambda: argument_target(WIPE_SEEDS, run_wipe_tower),
    "project_template": lambda: argument_target(TEMPLATE_SEEDS, run_project_template),
    "machine_registry": lambda: argument_target(REGISTRY_SEEDS, run_machine_registry),
    "data_readers": data_target,
    "metadata": lambda: argument_target(metadata_seeds(), run_metadata, ["project", "embedded", "json", "text"]),
    "source_readers": lambda: argument_target(source_seeds(), run_source_readers,
                                              ["project", "xml", "request", "xml", "xml", "json"]),
    "composition": lambda: argument_target(composition_seeds(), run_composition, ["project", "composition"]),
    "template_import": lambda: argument_target(template_seeds(), run_template_import,
                                               ["project", "xml", "xml", "xml", "json", "request", "project", "text",
                                                "text", "text"]),
}


def main():
    if len(sys.argv) < 2 or sys.argv[1] not in TARGETS:
        raise SystemExit(f"usage: {sys.argv[0]} {{{'|'.join(TARGETS)}}} [libFuzzer options]")
    name = sys.argv.pop(1)
    if name != "data_readers":  # the other targets read the installed data
        DATA_DIR.symlink_to(DATA)
    test_one, mutate, seeds = TARGETS[name]()
    corpus = ROOT / "build" / "fuzz" / name
    # The seeds go into the corpus directory so every run starts from realistic inputs.
    corpus.mkdir(parents=True, exist_ok=True)
    for index, seed in enumerate(seeds):
        (corpus / f"seed-{index}").write_bytes(seed)
    argv = list(sys.argv)
    if not any(not a.startswith("-") for a in argv[1:]):
        argv.append(str(corpus))
    def safe_mutate(data, max_size, seed):
        # A fault of the driver's own mutation code must not end the run.
        try:
            return mutate(data, max_size, seed)
        except Exception as error:  # noqa: BLE001
            print(f"mutator failed: {error!r}", file=sys.stderr)
            return seeds[seed % len(seeds)]

    atheris.Setup(argv, test_one, custom_mutator=safe_mutate)
    atheris.Fuzz()


if __name__ == "__main__":
    main()
