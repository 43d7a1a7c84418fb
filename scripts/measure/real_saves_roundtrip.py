#!/usr/bin/env python3
"""Development tool: carries every real saved project into every other target, as a host would.

    ZORVIK_MODULE_DIR=build/test/python python scripts/measure/real_saves_roundtrip.py <reference folder> [-v]

For each save under <reference folder>/projects/ written by one of the targets' slicers (or a fork that
saves in its format), the script reads it with the source readers, then for every other target composes
project settings on the built-in road (the target's first machine, the save's palette) and on the
explicit road (the save's own project, hardware_mode "auto"), composes the metadata members for the
save's objects (a merged request with the save's own model settings; a save without objects gets one host
object on a plain request), writes a .3mf (one small cube per part), opens it with lib3mf and reads it
back with the source readers. A pair passes when the palette (colours and material types), the objects
(names, part counts) and the plates (plater_id, name, lock, objects on each) read back as saved. For
PrusaSlicer 3 the objects are new native objects (one volume per source part on its extruder) and the
pair passes on colours and part counts; its plates are beds of the native configuration.

The merged request gives each object its source's root metadata as read; a target whose identity the
save does not carry refuses it, so the script repeats the composition with the target's own identity
(the host's hand work) and reports both. It prints one line per pair and counts per cause. CI never
runs this.
"""
import collections
import json
import os
import re
import sys
import tempfile
import traceback
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "scripts"))
if os.environ.get("ZORVIK_MODULE_DIR"):
    sys.path.insert(0, os.environ["ZORVIK_MODULE_DIR"])

import zorvik_metadata as zm  # noqa: E402
from host_roads import Refused, carry, outcome as road_outcome, reading_request  # noqa: E402

# The reading target of each family of saves (folder prefix), and the targets carried into.
FAMILIES = [
    ("bambustudio-", "BambuStudio"), ("orcaslicer-", "OrcaSlicer"), ("qidistudio-", "QIDIStudio"),
    ("elegooslicer-", "ElegooSlicer"), ("anycubicslicernext-", "AnycubicSlicerNext"),
    ("flashstudio-", "FlashStudio"), ("orca-flashforge-", "FlashStudio"), ("snapmakerorca-", "SnapmakerOrca"),
]
TARGETS = ["BambuStudio", "OrcaSlicer", "QIDIStudio", "ElegooSlicer", "AnycubicSlicerNext", "FlashStudio",
           "SnapmakerOrca", "PrusaSlicer"]


def closed_model_head(text):
    """The kept 3D model excerpt, cut before its resources and closed, so its root metadata reads."""
    head = text.split("<resources", 1)[0]
    return head + "<resources/><build/></model>\n" if "<model" in head else None


def read_save(folder, slicer_id):
    meta = folder / "Metadata"
    project = (meta / "project_settings.config").read_text(encoding="utf-8")
    settings = (meta / "model_settings.config").read_text(encoding="utf-8")
    slice_info = meta / "slice_info.config"
    model = folder / "3D" / "3dmodel.model.head200"
    source = json.loads(zm.read_source_metadata(
        project, settings, reading_request(slicer_id),
        closed_model_head(model.read_text(encoding="utf-8")) if model.exists() else None,
        slice_info.read_text(encoding="utf-8") if slice_info.exists() else None))
    return project, settings, source


def main(argv):
    verbose = "-v" in argv
    reference = Path(next(a for a in argv[1:] if not a.startswith("-")))
    folders = sorted(p for p in (reference / "projects").iterdir() if p.is_dir())
    counts = collections.Counter()
    causes = collections.Counter()
    per_family = collections.defaultdict(collections.Counter)
    per_target = collections.defaultdict(collections.Counter)
    grid = collections.defaultdict(collections.Counter)  # (family, target) -> outcomes of both roads
    with tempfile.TemporaryDirectory() as temp:
        workdir = Path(temp)
        for folder in folders:
            family = next((slicer for prefix, slicer in FAMILIES if folder.name.startswith(prefix)), None)
            if family is None:
                print(f"{folder.name}: not a target family, skipped")
                continue
            if not (folder / "Metadata" / "project_settings.config").exists():
                print(f"{folder.name}: a model-only save (no project settings), not carried")
                counts["model-only save"] += 1
                continue
            try:
                project_text, settings_xml, source = read_save(folder, family)
            except (OSError, ValueError, RuntimeError) as error:
                print(f"{folder.name}: source read refused: {error}")
                counts["source read refused"] += 1
                continue
            print(f"{folder.name} ({family}, {len(source['slots'])} slots, "
                  f"{len(source['model_settings']['objects'])} objects, "
                  f"{len(source['model_settings']['plates'])} plates)")
            for target in TARGETS:
                if target == family:
                    continue
                for road in ("built-in", "explicit"):
                    try:
                        path = workdir / f"{folder.name}-{target}-{road}.3mf"
                        outcome, detail = road_outcome(carry(target, road, project_text, settings_xml, source, path))
                        cause = outcome if outcome == "ok" else f"lost: {detail.split(':')[0]}"
                    except Refused as refused:
                        outcome, detail = "refused", str(refused)
                        cause = f"refused at {refused.stage}: {re.sub(r'[0-9]+', 'N', refused.message)[:150]}"
                    except Exception as error:  # a crash of the script itself is reported, not hidden
                        outcome, detail = "error", "".join(traceback.format_exception_only(error)).strip()
                        cause = "script error: " + detail[:120]
                    counts[outcome] += 1
                    causes[cause] += 1
                    per_family[family][outcome] += 1
                    per_target[(target, road)][outcome] += 1
                    grid[family, target][outcome] += 1
                    if verbose or outcome != "ok":
                        print(f"  -> {target:<19} {road:<8} {outcome}: {detail}")
                    else:
                        print(f"  -> {target:<19} {road:<8} ok{' (' + detail + ')' if detail else ''}")
    print("\npairs:", dict(counts))
    print("\nby cause:")
    for cause, number in causes.most_common():
        print(f"  {number:4}  {cause}")
    print("\nby source family:")
    for family, outcome in sorted(per_family.items()):
        print(f"  {family:<19} {dict(outcome)}")
    print("\nby target and road:")
    for (target, road), outcome in sorted(per_target.items()):
        print(f"  {target:<19} {road:<8} {dict(outcome)}")
    families = sorted({family for family, _ in grid})
    print("\npairs ok of pairs tried, both roads (rows: source family, columns: target):")
    print(f"  {'':<19}" + "".join(f"{target[:11]:>12}" for target in TARGETS))
    for family in families:
        cells = [f"{grid[family, t]['ok']}/{sum(grid[family, t].values())}" if t != family else "-" for t in TARGETS]
        print(f"  {family:<19}" + "".join(f"{cell:>12}" for cell in cells))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
