"""Process overrides of a composition request, checked against the packaged process contracts."""
import json
from pathlib import Path

import pytest

import zorvik_metadata as zm

from saved_projects import TARGET_FILES, saved_project

TARGETS = {
    "BambuStudio": ("02.08.02.61", "bambu-studio-02.08.02.61.json"),
    "OrcaSlicer": ("2.4.2", "orca-slicer-2.4.2.json"),
}


def contract(slicer):
    path = Path(zm.__file__).parent / "zorvik_metadata_data" / "translations" / "targets" / TARGETS[slicer][1]
    return json.loads(path.read_text(encoding="utf-8"))["process_settings_contract"]


def refusal(slicer, members):
    """The message of a composition refused at its override check (it runs before any hardware step)."""
    request = {"slicer_id": slicer, "application_version": TARGETS[slicer][0], **members}
    with pytest.raises(ValueError) as refused:
        zm.compose_project_settings({}, request)
    return str(refused.value)


BAMBU = "BambuStudio 02.08.02.61"


@pytest.mark.parametrize("members, message", [
    ({"layer_height": "abc"}, "request.layer_height must be a finite numeric value"),
    ({"layer_height": "0"}, "request.layer_height must be greater than 0"),
    ({"layer_height": "1.5"}, "request.layer_height must be at most 1"),
    ({"layer_height": "0.2%"}, f"request.layer_height does not accept a percentage in {BAMBU}"),
    ({"layer_height": True}, "request.layer_height does not accept a boolean"),
    ({"layer_height": None}, "request.layer_height must be a scalar string, number or boolean"),
    ({"process_settings": {"wall_loops": "2.5"}}, "request.process_settings.wall_loops must be a whole number"),
    ({"process_settings": {"wall_loops": "-1"}}, "request.process_settings.wall_loops must be at least 0"),
    ({"process_settings": {"wall_loops": "1e30"}}, "request.process_settings.wall_loops must be at most 1000"),
    ({"process_settings": {"perimeters": "two"}}, "request.process_settings.perimeters must be a finite numeric value"),
    ({"process_settings": {"perimeters": "3", "wall_loops": "4"}},
     "request.process_settings supplies conflicting aliases for 'wall_loops'"),
    ({"sparse_infill_density": "150%"}, "request.sparse_infill_density must be at most 100"),
    ({"enable_support": "yes"}, "request.enable_support must be 0 or 1 (or boolean)"),
    ({"raft_layers": "2"}, f"request.raft_layers is unsupported by Zorvik's process override API for {BAMBU} "
                           "[sdk_not_supported]; rafts are kept as the native process profile sets them"),
    ({"process_settings": {"nozzle_diameter": "0.6"}},
     f"request.process_settings.nozzle_diameter is unsupported by Zorvik's process override API for {BAMBU} "
     "[sdk_not_supported]; the nozzle belongs to the machine binding, not to the process"),
    ({"process_settings": {"fan_speed": "50"}},
     f"request.process_settings contains unsupported field 'fan_speed' in Zorvik's process override API "
     f"[sdk_not_supported] for {BAMBU}; this does not establish native incompatibility. Query "
     "list_native_fields or zorvik fields for native evidence"),
    ({"process_settings": ["layer_height"]}, "request.process_settings must be an object"),
    # The strict pass refuses before the lenient pass looks at the top level.
    ({"process_settings": {"fan_speed": "50"}, "layer_height": "abc"},
     f"request.process_settings contains unsupported field 'fan_speed' in Zorvik's process override API "
     f"[sdk_not_supported] for {BAMBU}; this does not establish native incompatibility. Query "
     "list_native_fields or zorvik fields for native evidence"),
])
def test_refuses_bad_overrides(members, message):
    assert refusal("BambuStudio", members) == message


@pytest.mark.parametrize("slicer, reason", [
    ("BambuStudio", f" is unsupported by {BAMBU} as a canonical native enum token [target_not_supported]"),
    ("OrcaSlicer", " is outside Zorvik's recorded field-specific enum subset for OrcaSlicer 2.4.2 "
                   "[sdk_not_supported]; native applicability is unverified"),
])
def test_enum_refusals_say_why(slicer, reason):
    values = json.dumps(contract(slicer)["fields"]["sparse_infill_pattern"]["values"], separators=(",", ":"))
    assert refusal(slicer, {"process_settings": {"fill_pattern": "lattice"}}) == (
        f"request.process_settings.fill_pattern='lattice'{reason}; supported values: {values}")


def test_unknown_top_level_members_are_the_request_checks_business():
    assert refusal("BambuStudio", {"fan_speed": "50"}) == (
        "request contains unsupported field 'fan_speed' in Zorvik's request API [sdk_not_supported]; "
        "native compatibility has not been checked")


@pytest.mark.parametrize("slicer", list(TARGET_FILES))
def test_writes_overrides_into_the_saved_project(slicer):
    target, request, project = saved_project(slicer)
    request = {
        **request,
        "material_mode": "preserve_template",
        "process_settings": {"perimeters": "3", "sparse_infill_density": "20", "enable_support": True,
                             "brim_type": "ears", "layer_height": "0.2"},
        "layer_height": 0.16,
        "outer_wall_speed": "150",
    }
    composed = zm.compose_project_settings(project, request)["project_settings"]
    per_nozzle = target["process_settings_contract"]["fields"]["outer_wall_speed"].get("array", False)
    written = {
        "brim_type": "brim_ears", "enable_support": "1", "layer_height": "0.16", "sparse_infill_density": "20%",
        "wall_loops": "3", "outer_wall_speed": ["150"] * len(project["nozzle_diameter"]) if per_nozzle else "150",
    }
    assert {key: composed[key] for key in written} == written
    assert composed["different_settings_to_system"][0] == ";".join(sorted({"layer_height", "wall_loops", *written}))
    untouched = set(project) - set(written) - {"different_settings_to_system", "print_settings_id"}
    assert {key: composed.get(key) for key in untouched} == {key: project[key] for key in untouched}


def test_preserve_source_road_writes_overrides_too():
    _, request, project = saved_project("QIDIStudio")
    palette = [{"material_type": kind, "colour": "#000000", "name": kind} for kind in ("PLA", "PETG", "PLA", "ABS")]
    request = {"slicer_id": request["slicer_id"], "application_version": request["application_version"],
               "hardware_mode": "preserve_source", "source_materials": palette,
               "process_settings": {"top_solid_layers": "5"}, "outer_wall_speed": "99"}
    composed = zm.compose_project_settings(project, request)["project_settings"]
    assert (composed["top_shell_layers"], composed["outer_wall_speed"]) == ("5", ["99"] * len(project["nozzle_diameter"]))
