#!/usr/bin/env python3
"""Development tool: writes the option inventory tables of scripts/data/option_inventory/.

    python3 scripts/data/survey_saves.py <reference folder>

The reference folder holds real saved projects (projects/*/Metadata/project_settings.config) and real
vendor profile chains (profiles/<slicer>/<kind>/*.json). For each target slicer this reads which keys
its saves hold, of which kind each key is (machine, process or filament, from the vendor profiles that
carry it), its value shape and a default, and writes them as Python tables. Keys that an older save of
a slicer holds but a newer one dropped are left out. CI never runs this; the tables it writes are
reviewed and committed like any other table.
"""
import json
import sys
from collections import Counter
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

from option_inventory import is_material_key  # noqa: E402
OUT = HERE / "option_inventory"

# Saves per target, newest last; the profile folders that describe the same slicer.
TARGETS = {
    "bambu_studio": (["bambustudio-"], ["BambuStudio"]),
    "qidi_studio": (["qidistudio-"], ["QIDIStudio", "QIDIStudio-X4Series"]),
    "orca_slicer": (["orcaslicer-"], ["OrcaSlicer", "OrcaSlicer-Voron"]),
    "elegoo_slicer": (["elegooslicer-"], ["ElegooSlicer"]),
    "anycubic_slicer_next": (["anycubicslicernext-"], ["AnycubicSlicerNext"]),
    "flash_studio": (["flashstudio-", "orca-flashforge-"], ["Orca-Flashforge"]),
    "snapmaker_orca": (["snapmakerorca-"], ["Snapmaker-Orca"]),
}
ORCA_FAMILY = ["orca_slicer", "elegoo_slicer", "anycubic_slicer_next", "flash_studio", "snapmaker_orca"]

# Written by the composition itself or naming the preset; never a profile default.
COMPOSER_KEYS = {
    "name", "from", "version", "printer_settings_id", "print_settings_id", "filament_settings_id",
    "default_print_profile", "default_filament_profile", "print_compatible_printers",
    "different_settings_to_system", "inherits_group", "filament_colour", "filament_multi_colour",
    "flush_volumes_vector", "flush_volumes_matrix", "filament_self_index", "filament_ids",
    "curr_bed_type", "inherits", "compatible_printers", "compatible_prints", "compatible_printers_condition",
    "compatible_prints_condition", "filament_notes", "print_settings_id", "setting_id", "is_custom_defined",
    "filament_colour_type", "filament_map", "filament_nozzle_map", "filament_volume_map",
}
METADATA = {"type", "instantiation", "inherits", "include", "setting_id", "name", "from", "version",
            "description", "filament_id", "_excerpt_note", "renamed_from"}
# Lists of presets and of polygon points may have as many entries as there are extruders by chance.
NEVER_PER_EXTRUDER = {"default_filament_profile", "include", "upward_compatible_machine", "head_wrap_detect_zone",
                      "bed_exclude_area", "printable_area", "wrapping_exclude_area"}
# Filled from the vendor presets of machines with several extruders.
EXTRUDER_EVIDENCE = set()
# Targets whose saves are older than the target version: the value shapes of its vendor presets win.
PRESETS_NEWER_THAN_SAVES = {"qidi_studio"}
MACHINE_PREFIXES = ("machine_", "printer_", "printable_", "extruder_", "nozzle_", "bed_", "gcode_",
                    "thumbnails", "host_", "print_host", "printhost_", "upward_", "head_wrap", "wrapping_")


def load_saves(reference, prefixes):
    saves = []
    for folder in sorted((reference / "projects").iterdir()):
        path = folder / "Metadata" / "project_settings.config"
        if path.exists() and folder.name.startswith(tuple(prefixes)):
            saves.append((folder.name, json.loads(path.read_text(encoding="utf-8"))))
    return saves


def version_key(save):
    text = save.get("version", "0")
    parts = [int(p) if p.isdigit() else 0 for p in text.replace("-", ".").split(".")]
    # OrcaSlicer 2.4 saves carry the BambuStudio version they track.
    if parts and parts[0] == 2 and len(text.split(".")[0]) == 2:
        parts = [2, 4]
    return parts


def load_profiles(reference, folders):
    by_kind = {"machine": [], "process": [], "filament": []}
    for folder in folders:
        for kind in by_kind:
            for path in sorted((reference / "profiles" / folder / kind).glob("*.json")):
                by_kind[kind].append(json.loads(path.read_text(encoding="utf-8")))
    return by_kind


def is_root(profile):
    return not profile.get("inherits") and "template" not in profile.get("name", "")


def counts(save):
    slots = len(save.get("filament_settings_id", [])) or 1
    extruders = len(save.get("nozzle_diameter", [])) or 1
    variants = len(save.get("printer_extruder_variant", [])) or extruders
    return slots, extruders, variants


def array_role(saves, key, kind):
    """'slot', 'extruder' or 'fixed': how the array's length follows the slot and extruder counts."""
    slot_fits, ext_fits, seen = True, True, False
    for _, save in saves:
        value = save.get(key)
        if not isinstance(value, list) or not value:
            continue
        seen = True
        slots, extruders, variants = counts(save)
        n = len(value)
        slot_fits &= n % slots == 0
        ext_fits &= n % variants == 0 or n % extruders == 0
    if not seen:
        return None
    if kind == "filament":
        return "slot"
    if key in NEVER_PER_EXTRUDER:
        return "fixed"
    widths = {len(s[key]) for _, s in saves if isinstance(s.get(key), list) and s[key]}
    multi = [s for _, s in saves if isinstance(s.get(key), list) and max(counts(s)[1:]) > 1]
    if multi:
        return "extruder" if ext_fits and len(widths) > 1 else "fixed"
    return "extruder" if widths == {1} and key in EXTRUDER_EVIDENCE else "fixed"


def extruder_evidence(profiles):
    """Keys some vendor preset of several extruders (or extruder variants) holds once per extruder."""
    keys = set()
    for kind in ("machine", "process"):
        for profile in profiles[kind]:
            count = max(len(profile.get("nozzle_diameter") or []), len(profile.get("printer_extruder_variant") or []),
                        len(profile.get("print_extruder_variant") or []))
            if count > 1:
                keys |= {k for k, v in profile.items() if isinstance(v, list) and len(v) == count}
    return keys - METADATA - NEVER_PER_EXTRUDER


def main():
    reference = Path(sys.argv[1])
    all_profiles = load_profiles(reference, [f for _, (_, fs) in TARGETS.items() for f in fs])
    EXTRUDER_EVIDENCE.update(extruder_evidence(all_profiles))
    kind_of = {}
    for kind in ("machine", "process", "filament"):
        for profile in all_profiles[kind]:
            for key in profile:
                kind_of.setdefault(key, set()).add(kind)
    tables = {}
    every_save = load_saves(reference, [p for prefixes, _ in TARGETS.values() for p in prefixes])
    for module, (prefixes, folders) in TARGETS.items():
        saves = load_saves(reference, prefixes)
        saves.sort(key=lambda item: version_key(item[1]))
        newest = version_key(saves[-1][1])
        newest_keys = set().union(*[set(s) for _, s in saves if version_key(s) == newest])
        # A key only older saves hold was dropped by the slicer.
        keys = set(newest_keys)
        for _, save in saves:
            keys |= {k for k in save if k in newest_keys}
        own = load_profiles(reference, folders)
        roots = {kind: {} for kind in own}
        for kind, profiles in own.items():
            for profile in profiles:
                if is_root(profile):
                    for key, value in profile.items():
                        roots[kind].setdefault(key, value)
        table = {"machine": {}, "process": {}, "filament": {}}
        shapes = {}
        for key in sorted(keys - COMPOSER_KEYS - METADATA):
            kinds = kind_of.get(key, set())
            material = is_material_key(key)
            texts = all(isinstance(s[key], str) for _, s in saves if key in s)
            if texts and (material or "filament" in kinds):
                # A text the composition would spread over the slots: a project-wide setting.
                kind = "machine" if "machine" in kinds else "process"
            elif material or "filament" in kinds or (not kinds and slot_like(every_save, key)):
                kind = "filament"
            elif "machine" in kinds:
                kind = "machine"
            elif "process" in kinds:
                kind = "process"
            elif key.startswith(MACHINE_PREFIXES):
                kind = "machine"
            else:
                kind = "process"
            shape = array_role(saves, key, kind)
            value = pick_value(key, kind, roots, saves, shape)
            if module in PRESETS_NEWER_THAN_SAVES:
                value = follow_profiles(key, value, own)
            table[kind][key] = value
            if isinstance(value, list):
                shapes[key] = shape or ("slot" if kind == "filament" else
                                        "extruder" if key in EXTRUDER_EVIDENCE else "fixed")
        tables[module] = (table, shapes)
    write_tables(tables)


def slot_like(saves, key):
    """A key no profile carries is per slot when its length follows the slot count in every save."""
    telling = [s for _, s in saves if isinstance(s.get(key), list) and counts(s)[0] != counts(s)[2]]
    # Two slots are too few to tell a slot array from a pair (plates, normal and silent limits).
    return any(counts(s)[0] >= 3 for s in telling) and all(len(s[key]) == counts(s)[0] for s in telling)


def follow_profiles(key, value, own):
    """The target's own vendor profiles are newer than most saves: their value shape wins."""
    for profiles in own.values():
        for profile in profiles:
            if key in profile and key not in METADATA:
                if isinstance(profile[key], list) and isinstance(value, str):
                    return [value]
                if isinstance(profile[key], str) and isinstance(value, list):
                    return value[0] if value else ""
                return value
    return value


def differs_in(save, key):
    entries = save.get("different_settings_to_system", [])
    return any(key in entry.split(";") for entry in entries if isinstance(entry, str))


def pick_value(key, kind, roots, saves, shape):
    if key in roots[kind]:
        return narrow(roots[kind][key], kind, shape, 1, 1, 1)
    candidates = [s for _, s in reversed(saves) if key in s and not differs_in(s, key)]
    save = (candidates or [s for _, s in reversed(saves) if key in s])[0]
    value = save[key]
    if key.endswith("_gcode") and isinstance(value, str):
        return ""
    return narrow(value, kind, shape, *counts(save))


def narrow(value, kind, shape, slots, extruders, variants):
    """The value for one slot, one extruder and one extruder variant."""
    if not isinstance(value, list) or not value:
        return value
    if kind == "filament" and shape in ("slot", None) and len(value) % slots == 0:
        group = value[: len(value) // slots]
        return group[:1] if len(group) == variants and variants > 1 else group
    if shape == "extruder":
        for count in (variants, extruders):
            if len(value) % count == 0 and count > 1:
                return value[: len(value) // count]
    return value


def python_table(name, table):
    lines = [f"{name} = {{"]
    for key, value in sorted(table.items()):
        lines.append(f"    {json.dumps(key)}: {json.dumps(value, ensure_ascii=False)},")
    return lines + ["}", ""]


def python_set(name, keys):
    return [f"{name} = {{"] + [f"    {json.dumps(k)}," for k in sorted(keys)] + ["}", ""]


def family_base(tables):
    """Keys most Orca-family slicers hold, with the value most of them give."""
    base = {}
    for kind in ("machine", "process", "filament"):
        holders = Counter()
        values = {}
        for module in ORCA_FAMILY:
            for key, value in tables[module][0][kind].items():
                holders[key] += 1
                values.setdefault(key, Counter())[json.dumps(value)] += 1
        base[kind] = {k: json.loads(values[k].most_common(1)[0][0]) for k, n in holders.items() if n >= 3}
    votes = Counter(k for m in ORCA_FAMILY for k, s in tables[m][1].items() if s == "extruder")
    return base, {k for k, n in votes.items() if n >= 3}


def write_tables(tables):
    OUT.mkdir(exist_ok=True)
    base, base_extruder = family_base(tables)
    lines = ['"""Options the OrcaSlicer family of slicers holds in a saved project, with the most common default."""', ""]
    for kind in ("machine", "process", "filament"):
        lines += python_table(kind.upper(), base[kind])
    lines += python_set("PER_EXTRUDER", base_extruder)
    (OUT / "orca_family.py").write_text("\n".join(lines).rstrip() + "\n", encoding="utf-8")
    for module, (table, shapes) in tables.items():
        extruder = {k for k, s in shapes.items() if s == "extruder"}
        lines = [f'"""{DOCS[module]}"""', ""]
        if module in ORCA_FAMILY:
            lines[0] = f'"""{DOCS[module]}\n\nDifferences from the OrcaSlicer family table."""'
            for kind in ("machine", "process", "filament"):
                own = {k: v for k, v in table[kind].items() if base[kind].get(k, object()) != v}
                lines += python_table(kind.upper(), own)
            omitted = {k for kind in base for k in base[kind] if k not in table[kind]}
            lines += python_set("OMITTED", omitted)
            extruder -= base_extruder
        else:
            for kind in ("machine", "process", "filament"):
                lines += python_table(kind.upper(), table[kind])
        lines += python_set("PER_EXTRUDER", extruder)
        (OUT / f"{module}.py").write_text("\n".join(lines).rstrip() + "\n", encoding="utf-8")


DOCS = {
    "bambu_studio": "Options a BambuStudio 02.08 project holds, by profile kind, with their defaults.\n\n"
                    "Read from saves of BambuStudio 01.07 to 02.08.00.50; keys the newer saves dropped are left out.",
    "qidi_studio": "Options a QIDIStudio 02.07 project holds, by profile kind, with their defaults.\n\n"
                   "Key names from saves of QIDIStudio 01.09.03 (no newer save is public);\n"
                   "value shapes from its 02.07.02.60 vendor presets, which keep speeds and nozzle data per extruder.",
    "orca_slicer": "Options an OrcaSlicer 2.4 project holds (saves of 2.3.0 to 2.4.0-alpha).",
    "elegoo_slicer": "Options an ElegooSlicer project holds (saves of 1.1.2 and 1.1.8.2; none of 1.5 is public).",
    "anycubic_slicer_next": "Options an AnycubicSlicerNext project holds (a save of 1.3.6.1; none of 2.x is public).",
    "flash_studio": "Options a FlashStudio project holds (saves of FlashStudio 1.7.6 and Orca-Flashforge 1.3 and 1.4).",
    "snapmaker_orca": "Options a Snapmaker Orca project holds (a save of 2.3.4, with a Flashforge printer preset).",
}


if __name__ == "__main__":
    main()
