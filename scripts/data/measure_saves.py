#!/usr/bin/env python3
"""Development tool: how much of a real saved project the packaged built-in sources can hold.

    python3 scripts/data/measure_saves.py <reference folder> [--missing] [--composed]

For every target slicer but PrusaSlicer, each packaged native source (machine and nozzle) is composed
the way the built-in composition lays it out: the machine chain, the default process chain (or the
recorded compatibility project), the default filament chain with the target's native schema defaults,
and the keys the composition writes itself. Each real save of that slicer under
<reference folder>/projects/ is then compared with it: the share of the save's keys that the composed
project holds with the same value shape (text or array; arrays per slot, per extruder or whole).
It prints, for each save, the lowest and highest share over the packaged sources, and the lowest
share of the save's key names held whatever their shape. With --composed the projects are those the
module itself composes on its built-in road (zorvik_metadata must be importable, with its packaged
data). CI never runs this.
"""
import json
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from option_inventory import PRESET_METADATA, is_material_key  # noqa: E402

DATA = Path(__file__).resolve().parents[2] / "zorvik_metadata_data"
SOURCES = DATA / "native_project_sources"

SAVES = {
    "BambuStudio": ("bambustudio-",),
    "OrcaSlicer": ("orcaslicer-",),
    "QIDIStudio": ("qidistudio-",),
    "ElegooSlicer": ("elegooslicer-",),
    "AnycubicSlicerNext": ("anycubicslicernext-",),
    "FlashStudio": ("flashstudio-", "orca-flashforge-"),
    "SnapmakerOrca": ("snapmakerorca-",),
}

# Keys the composition writes itself whatever the presets hold.
STAMPS = ("name", "from", "version", "printer_settings_id", "print_settings_id", "filament_settings_id",
          "default_print_profile", "default_filament_profile", "print_compatible_printers")
COMPOSER_WRITES = ("filament_colour", "filament_multi_colour", "flush_volumes_vector", "flush_volumes_matrix",
                   "enable_prime_tower", "different_settings_to_system")


def read(path):
    return json.loads(path.read_text(encoding="utf-8"))


def resolve(index, path, catalog):
    profile = catalog.setdefault(path, read(SOURCES / path))
    edges = index["references"].get(path, {})
    out = {}
    if profile.get("inherits"):
        out.update(resolve(index, edges["inherits:" + profile["inherits"]], catalog))
    includes = profile.get("include") or []
    for name in [includes] if isinstance(includes, str) else includes:
        out.update(resolve(index, edges["include:" + name], catalog))
    out.update(profile)
    return out


def rule_table(snapshot):
    table = {}
    for rule in snapshot["array_rules"]:
        if isinstance(rule, dict) and not rule.get("merged_only"):
            for key in rule["keys"]:
                table[key] = rule.get("material_source_override", False)
    return table


def compose(index, source, target):
    """The project the built-in composition builds for one source with its default presets."""
    catalog = {}
    project = {}
    machine = resolve(index, source["machine_profile_path"], catalog)
    compat = source.get("compatibility_project")
    if compat:
        project.update({k: v for k, v in read(SOURCES / compat["path"])["project_settings"].items()
                        if k not in PRESET_METADATA})
    project.update({k: v for k, v in machine.items() if k not in PRESET_METADATA or k == "version"})
    if not compat:
        option = next(o for o in source["print_profile_options"] if o["name"] == source["default_print_profile_name"])
        process = resolve(index, option["path"], catalog)
        project.update({k: v for k, v in process.items() if k not in PRESET_METADATA})
    snapshot = target["package_dialect"]["filament_snapshot"]
    if not compat:
        name = source["default_filament_profile_names"][0]
        option = next(o for o in source["filament_profile_options"] if o["name"] == name)
        filament = resolve(index, option["path"], catalog)
        defaults = snapshot.get("native_schema_defaults", {}).get("values", {})
        rules = rule_table(snapshot)
        ignored = set(snapshot.get("ignored_native_profile_keys", []))
        for key in sorted(set(filament) | set(defaults)):
            if key in PRESET_METADATA or key in ignored:
                continue
            value = filament[key] if key in filament else defaults[key]
            material = rules[key] if key in rules else is_material_key(key)
            project[key] = (value if isinstance(value, list) else [value]) if material else value
    for key, form in snapshot.get("saved_identity_keys", {}).items():
        project[key] = {"preset_filament_id": [""], "empty_slot_parents": ["", "", ""]}.get(
            form if isinstance(form, str) else "", form)
    if "curr_bed_type" not in project:
        project["curr_bed_type"] = target["native_project_defaults"]["curr_bed_type"]
    for key in STAMPS + COMPOSER_WRITES:
        project.setdefault(key, [""])
    for key in target["package_dialect"].get("flush_volume_defaults", {}).get("nozzle_multipliers", {}):
        project.setdefault(key, ["1"])
    project.setdefault("single_extruder_multi_material", "1")
    if target["target_contract"]["slicer_id"] in ("ElegooSlicer", "QIDIStudio"):
        project.setdefault("filament_diameter", ["1.75"])
    if "filament_self_index" in rule_table(snapshot):
        project.setdefault("filament_self_index", ["1"])
    for key in ("name", "from", "version", "printer_settings_id", "print_settings_id", "default_print_profile"):
        project[key] = ""
    return project


def counts(project):
    """Slots, extruders, extruder variants, and slot variants (one per entry of filament_extruder_variant)."""
    slots = len(project.get("filament_settings_id") or [""])
    extruders = len(project.get("nozzle_diameter") or [""])
    variants = len(project.get("printer_extruder_variant") or []) or extruders
    slot_variants = len(project.get("filament_extruder_variant") or []) or slots
    return slots, extruders, variants, slot_variants


def same_shape(ours, theirs, our_counts, their_counts):
    if isinstance(ours, list) != isinstance(theirs, list):
        return False
    if not isinstance(ours, list) or not ours or not theirs or len(ours) == len(theirs):
        return True
    # Per slot, per extruder, per extruder variant, or per variant of each slot (a variant-aware filament array).
    for mine, other in zip(our_counts, their_counts):
        if len(ours) % mine == 0 and len(theirs) % other == 0 and len(ours) // mine == len(theirs) // other:
            return True
    # One entry per slot between the process's and the machine's (inherits_group, the difference list).
    return len(ours) == our_counts[0] + 2 and len(theirs) == their_counts[0] + 2


def coverage(project, save):
    """Shares of the save's keys the project holds, and holds in the same shape; the keys it misses."""
    ours, theirs = counts(project), counts(save)
    named = [k for k in save if k in project]
    held = [k for k in named if same_shape(project[k], save[k], ours, theirs)]
    return len(held) / len(save), len(named) / len(save), sorted(set(save) - set(held))


def compose_with_module(module, source):
    """The project the module's own built-in composition returns for a one-slot PLA palette."""
    request = {"project_source": "zorvik_native", "slicer_id": source["slicer_id"],
               "application_version": source["application_version"], "machine_uid": source["machine_uid"],
               "nozzle_uid": source["nozzle_uid"],
               "source_materials": [{"material_type": "PLA", "name": "PLA", "colour": "#F2754E"}]}
    return module.compose_project_settings(None, request)["project_settings"]


def main():
    reference = Path(sys.argv[1])
    show_missing = "--missing" in sys.argv[2:]
    module = None
    if "--composed" in sys.argv[2:]:
        import zorvik_metadata as module
    index = read(SOURCES / "source-index.json")
    listing = read(DATA / "translations" / "supported-targets.json")["targets"]
    for entry in listing:
        slicer = entry["slicer_id"]
        if slicer not in SAVES:
            continue
        target = read(DATA / "translations" / "targets" / entry["filename"])
        chosen = [s for s in index["sources"] if s["slicer_id"] == slicer]
        projects = [compose_with_module(module, s) if module else compose(index, s, target) for s in chosen]
        print(f"{slicer} {entry['application_version']} ({len(projects)} packaged sources)")
        for folder in sorted((reference / "projects").iterdir()):
            path = folder / "Metadata" / "project_settings.config"
            if not (path.exists() and folder.name.startswith(SAVES[slicer])):
                continue
            save = read(path)
            results = [coverage(p, save) for p in projects]
            low = min(r[0] for r in results)
            high = max(r[0] for r in results)
            named = min(r[1] for r in results)
            print(f"  {folder.name:58} {len(save):4} keys  held {100 * low:5.1f} % .. {100 * high:5.1f} %"
                  f"  (by name {100 * named:5.1f} %)")
            if show_missing:
                worst = min(results)[2]
                print("      missing or other shape:", " ".join(worst))


if __name__ == "__main__":
    main()
