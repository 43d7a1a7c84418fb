"""Every packaged native source of every target but PrusaSlicer composes a complete project."""
import json
from pathlib import Path

import pytest

import zorvik_metadata as zm

DATA = Path(zm.__file__).resolve().parent / "zorvik_metadata_data" / "translations" / "targets"


def targets():
    for path in sorted(DATA.glob("*.json")):
        document = json.loads(path.read_text(encoding="utf-8"))
        if document.get("project_format") != "prusa3":
            yield document


def packaged_sources():
    for target in targets():
        contract = target["target_contract"]
        for source in zm.list_machines(contract["slicer_id"], contract["application_version"])["sources"]:
            yield pytest.param(target, source, id=f"{contract['slicer_id']}-{source['machine_uid']}-"
                                                  f"{source['nozzle_uid']}")


def bound_materials(target, source):
    return [binding for binding in target["material_bindings"]
            if (binding["machine_uid"], binding["nozzle_uid"]) == (source["machine_uid"], source["nozzle_uid"])]


def per_slot_widths(target):
    """Key -> group width of every per-slot array the target's snapshot rules name (matrices aside)."""
    widths = {}
    for rule in target["package_dialect"]["filament_snapshot"]["array_rules"]:
        if rule.get("merged_only") or rule.get("selection") == "matrix":
            continue
        for key in rule["keys"]:
            widths[key] = rule.get("group_size", 1)
    return widths


def request_for(target, source, **members):
    contract = target["target_contract"]
    return {"project_source": "zorvik_native", "slicer_id": contract["slicer_id"],
            "application_version": contract["application_version"], "machine_uid": source["machine_uid"],
            "nozzle_uid": source["nozzle_uid"], **members}


def check_slots(project, slots):
    assert len(project["filament_settings_id"]) == slots
    assert len(project["filament_colour"]) == slots
    assert len(project["filament_type"]) == slots
    matrix = project.get("flush_volumes_matrix")
    if matrix is not None:
        assert len(matrix) % (slots * slots) == 0
    differences = project["different_settings_to_system"]
    assert len(differences) >= slots + 2


@pytest.mark.parametrize("target, source", list(packaged_sources()))
def test_every_bound_material_and_every_process_composes(target, source):
    bindings = bound_materials(target, source)
    assert len(bindings) >= 4
    palette = [{"name": b["native_profile_id"], "material_type": b["native_material_type"],
                "colour": "#%06X" % (0x203040 * (k + 1) % 0xFFFFFF)} for k, b in enumerate(bindings)]
    # Every bound material at once, each slot naming its preset by canonical material.
    result = zm.compose_project_settings(request_for(target, source, source_materials=palette,
                                                     material_uids=[b["material_uid"] for b in bindings]))
    project = result["project_settings"]
    check_slots(project, len(bindings))
    assert project["filament_settings_id"] == [b["native_profile_id"] for b in bindings]
    assert project["filament_colour"] == [entry["colour"] for entry in palette]
    assert result["material_source"]["filament_settings_id"] == project["filament_settings_id"]
    resolution = zm.resolve_project_materials(request_for(target, source, source_materials=palette,
                                                          material_uids=[b["material_uid"] for b in bindings]))
    assert (resolution["ready"], [m["selected_profile_name"] for m in resolution["materials"]]) == (
        True, project["filament_settings_id"])
    # One material on every listed process, its preset chosen by the source's defaults.
    contract = target["target_contract"]
    options = zm.list_project_options({"slicer_id": contract["slicer_id"],
                                       "application_version": contract["application_version"],
                                       "machine_uid": source["machine_uid"], "nozzle_uid": source["nozzle_uid"]})
    processes = [p["name"] for p in options["print_profiles"] if p["available"]]
    assert options["default_print_profile_name"] in processes
    for process in processes:
        single = zm.compose_project_settings(request_for(
            target, source, native_print_profile_name=process,
            source_materials=[{"material_type": "PLA", "colour": "#FFFFFF"}]))["project_settings"]
        check_slots(single, 1)
        assert single["print_settings_id"] == process


@pytest.mark.parametrize("target, source", list(packaged_sources())[:4])
def test_sixteen_slots_keep_their_per_slot_widths(target, source):
    pla = next(b for b in bound_materials(target, source) if b["material_uid"] == "material:pla")
    palette = [{"material_type": "PLA", "colour": "#%06X" % (k * 0x0F0F0F)} for k in range(16)]
    project = zm.compose_project_settings(request_for(
        target, source, source_materials=palette, material_uid=pla["material_uid"]))["project_settings"]
    check_slots(project, 16)
    for key, width in per_slot_widths(target).items():
        if key in project and isinstance(project[key], list) and key != "different_settings_to_system":
            assert len(project[key]) % 16 == 0, key


def one_source_per_target():
    slicers = set()
    for param in packaged_sources():
        slicer = param.values[0]["target_contract"]["slicer_id"]
        if slicer not in slicers:
            slicers.add(slicer)
            yield param


UNSUPPORTED = ("request contains unsupported field 'fan_speed' in Zorvik's request API [sdk_not_supported]; "
               "native compatibility has not been checked")


@pytest.mark.parametrize("target, source", list(one_source_per_target()))
@pytest.mark.parametrize("members, outcome", [
    ({"layer_height": "0.16", "wall_loops": 5}, {"layer_height": "0.16", "wall_loops": "5"}),
    # A setting named by its alias is written under the field the alias names.
    ({"process_settings": {"perimeters": "3"}}, {"wall_loops": "3"}),
    ({"perimeters": 4, "process_settings": {"layer_height": "0.12"}}, {"layer_height": "0.12", "wall_loops": "4"}),
    ({"layer_height": "abc"}, "request.layer_height must be a finite numeric value"),
    ({"fan_speed": "50"}, UNSUPPORTED),
])
def test_process_settings_are_checked_and_written(target, source, members, outcome):
    request = request_for(target, source, source_materials=[{"material_type": "PLA", "colour": "#FFFFFF"}],
                          **members)
    if isinstance(outcome, str):
        with pytest.raises(ValueError) as refused:
            zm.compose_project_settings(request)
        assert str(refused.value) == outcome
    else:
        project = zm.compose_project_settings(request)["project_settings"]
        assert {key: project[key] for key in outcome} == outcome
