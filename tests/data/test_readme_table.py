"""The README's table of packaged machines promises only what the packaged data offers."""
import re
from pathlib import Path

import pytest

import zorvik_metadata as zm

README = Path(__file__).resolve().parents[2] / "README.md"
HEADER = "| Target | Machine | Nozzles (mm) | Processes | Materials |"


def readme_rows():
    """(slicer, version, machine uid, nozzles, process families, material types, preset names) per row."""
    lines = README.read_text(encoding="utf-8").splitlines()
    start = lines.index(HEADER) + 2
    rows, target = [], None
    for line in lines[start:]:
        if not line.startswith("|"):
            break
        cells = [cell.strip() for cell in line.strip("|").split("|")]
        target = cells[0].rsplit(" ", 1) if cells[0] else target
        uid = re.fullmatch(r".*\(`([^`]+)`\)", cells[1]).group(1)
        nozzles = {f"nozzle:{n.strip()}mm" for n in cells[2].split(",")}
        # Parentheses explain; a preset named in backticks is a claim all the same.
        presets = set(re.findall(r"`([^`]+)`", cells[4]))
        rows.append((*target, uid, nozzles, split(cells[3]), split(cells[4]), presets))
    return rows


def split(cell):
    return {part.strip() for part in re.sub(r"\([^)]*\)", "", cell).split(",")}


def process_family(name):
    """ "0.20mm Standard @BBL X1C" and "0.20 Standard @Snapmaker U1 (0.4 nozzle)" are Standard processes."""
    return re.sub(r"^\d+(\.\d+)?(mm)? ", "", name).split(" @")[0]


def composed_process(slicer, version, uid, nozzle, name):
    """The process a built-in project of the machine records when asked for `name`."""
    result = zm.compose_project_settings({
        "slicer_id": slicer, "application_version": version, "project_source": "zorvik_native",
        "machine_uid": uid, "nozzle_uid": nozzle, "native_print_profile_name": name,
        "source_materials": [{"material_type": "PLA", "colour": "#FFFFFF"}]})["project_settings"]
    if "config_containers" in result:
        return result["config_containers"][0]["preset"]["print"]["name"]
    return result["print_settings_id"]


def offered(slicer, version, uid, nozzles):
    """What the machine offers: a process counts only when it is available and composes."""
    families, types, names = set(), set(), set()
    for nozzle in nozzles:
        options = zm.list_project_options(
            {"slicer_id": slicer, "application_version": version, "machine_uid": uid, "nozzle_uid": nozzle})
        for process in options["print_profiles"]:
            if process["available"]:
                assert composed_process(slicer, version, uid, nozzle, process["name"]) == process["name"]
                families.add(process_family(process["name"]))
        for option in options["filament_profiles"]:
            if option.get("machine_compatible", option["available"]):
                types.add(option["material_type"])
                names.add(option["name"])
    return families, types, names


def test_the_table_names_every_packaged_machine():
    table = {}
    for slicer, version, uid, nozzles, *_ in readme_rows():
        table.setdefault((slicer, version), {})[uid] = nozzles
    packaged = {}
    for target in zm.list_targets()["targets"]:
        key = (target["slicer_id"], target["application_version"])
        for source in zm.list_machines(*key)["sources"]:
            packaged.setdefault(key, {}).setdefault(source["machine_uid"], set()).add(source["nozzle_uid"])
    assert table == packaged


@pytest.mark.parametrize("slicer, version, uid, nozzles, families, types, names", readme_rows())
def test_each_row_holds_what_the_machine_offers(slicer, version, uid, nozzles, families, types, names):
    offered_families, offered_types, offered_names = offered(slicer, version, uid, nozzles)
    assert (families, types) == (offered_families, offered_types)
    assert names <= offered_names
