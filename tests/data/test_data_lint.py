"""Lint of the packaged data directory: formats and the references between its files."""
import json
import re
from pathlib import Path

import pytest

from .vendor_facts import MATERIAL_GAPS

DATA = Path(__file__).resolve().parents[2] / "zorvik_metadata_data"
SOURCES = DATA / "native_project_sources"

BUILTIN_TARGETS = [
    ("BambuStudio", "02.08.02.61", "bambu-studio-02.08.02.61.json"),
    ("OrcaSlicer", "2.4.2", "orca-slicer-2.4.2.json"),
    ("QIDIStudio", "02.07.02.60", "qidi-studio-02.07.02.60.json"),
    ("ElegooSlicer", "1.5.3.5", "elegoo-slicer-1.5.3.5.json"),
    ("AnycubicSlicerNext", "2.0.0.3", "anycubic-slicer-next-2.0.0.3.json"),
    ("FlashStudio", "1.7.18", "flash-studio-1.7.18.json"),
    ("SnapmakerOrca", "2.4.0", "snapmaker-orca-2.4.0.json"),
    ("PrusaSlicer", "3.0.0-alpha12", "prusa-slicer-3.0.0-alpha12.json"),
]
ORDINARY = [t for t in BUILTIN_TARGETS if t[0] != "PrusaSlicer"]

# Top-level members of a composition request; a process field named like one would be ambiguous.
REQUEST_FIELDS = {
    "slicer_id", "application_version", "machine_uid", "nozzle_uid", "build_plate_uid", "material_uid",
    "material_uids", "material_mode", "enable_prime_tower", "prime_tower_width", "wipe_tower_rotation_angle",
    "wipe_tower_x", "wipe_tower_y", "wipe_tower_positions", "filament_colour", "filament_multi_colour",
    "filament_slot_mode", "default_filament_source_slot", "filament_source_slots", "disable_cut_retraction",
    "merge_sources", "merge_default_project", "hardware_mode", "source_materials", "process_settings",
    "preserve_source_material_settings", "source_profile", "project_preset_name", "consumer_type",
    "source_slot_colours",
}
PROFILE_METADATA_KEYS = {
    "type", "instantiation", "inherits", "include", "setting_id", "name", "from", "compatible_printers",
    "compatible_prints", "compatible_printers_condition", "compatible_prints_condition", "default_print_profile",
    "default_filament_profile", "printer_settings_id", "print_settings_id", "filament_settings_id", "filament_id",
    "filament_notes", "description", "version", "filament_self_index", "is_custom_defined",
}
MATERIAL_KEYS = set("""activate_air_filtration additional_cooling_fan_speed additional_fan_full_speed_layer
bed_temperature bed_temperature_initial_layer chamber_temperatures circle_compensation_speed
close_additional_fan_first_x_layers close_fan_the_first_x_layers complete_print_exhaust_fan_speed cool_plate_temp
cool_plate_temp_initial_layer cooling_perimeter_transition_distance cooling_slowdown_logic counter_coef_1
counter_coef_2 counter_coef_3 counter_limit_max counter_limit_min default_filament_colour diameter_limit
during_print_exhaust_fan_speed enable_overhang_bridge_fan enable_pressure_advance eng_plate_temp
eng_plate_temp_initial_layer fan_cooling_layer_time fan_max_speed fan_min_speed first_x_layer_fan_speed
first_x_layer_part_fan_speed full_fan_speed_layer hole_coef_1 hole_coef_2 hole_coef_3 hole_limit_max
hole_limit_min hot_plate_temp hot_plate_temp_initial_layer impact_strength_z ironing_fan_speed
no_slow_down_for_cooling_on_outwalls nozzle_temperature nozzle_temperature_initial_layer
nozzle_temperature_range_high nozzle_temperature_range_low overhang_fan_speed overhang_fan_threshold
overhang_threshold_participating_cooling pre_start_fan_time pressure_advance reduce_fan_stop_start_freq
required_nozzle_HRC slow_down_for_layer_cooling slow_down_layer_time slow_down_min_speed supertack_plate_temp
supertack_plate_temp_initial_layer temperature_vitrification textured_plate_temp
textured_plate_temp_initial_layer""".split())
ID_PATTERNS = {
    "machines": (r"^[a-z]+:[a-z0-9_-]+$", "machine_uid"),
    "nozzles": (r"^nozzle:\d+\.\d+mm$", "nozzle_uid"),
    "build_plates": (r"^build_plate:[a-z_]+$", "build_plate_uid"),
    "materials": (r"^material:[a-z_]+$", "material_uid"),
}

# Bed types as the Bambu Studio line saves them in project settings, with the plate-sidecar value
# that also names a filament's plate temperature setting (value + "_temp").
SAVED_BED_TYPES = {
    "Cool Plate": "cool_plate", "Engineering Plate": "eng_plate", "High Temp Plate": "hot_plate",
    "Textured PEI Plate": "textured_plate", "Supertack Plate": "supertack_plate",
    "Textured Cool Plate": "textured_cool_plate",
}
# Slicers of the Bambu Studio line that keep process speeds per extruder, and the OrcaSlicer-only
# process keys that their projects never hold.
PER_EXTRUDER_PROCESS = {"BambuStudio", "QIDIStudio"}
# BambuStudio 02.x saves hold precise_outer_wall too; these tower keys are OrcaSlicer's alone.
ORCA_ONLY_PROCESS_KEYS = {"wipe_tower_wall_type", "wipe_tower_extra_spacing", "wipe_tower_rib_width"}
# Printer models and sheet types as PrusaSlicer 3 presets name them.
PRUSA3_MODELS = {"MK4", "MK4S", "COREONE", "XL"}
PRUSA3_SHEETS = {"pei_smooth", "pei_grained", "satin", "pa_nylon", "pp", "cold"}


def load(path):
    return json.loads(path.read_text(encoding="utf-8"))


def target(filename):
    return load(DATA / "translations" / "targets" / filename)


@pytest.fixture(scope="module")
def canonical():
    data = load(DATA / "translations" / "canonical.json")
    return {group: {entry[key]: entry for entry in data[group]} for group, (_, key) in ID_PATTERNS.items()}


@pytest.fixture(scope="module")
def index():
    return load(SOURCES / "source-index.json")


def resolve(index, path, depth=0):
    """Flat settings of a profile: parent first, then includes, then its own members."""
    assert depth < 48, f"profile chain too deep at {path}"
    profile = load(SOURCES / path)
    edges = index["references"].get(path, {})
    out = {}
    if profile.get("inherits"):
        out.update(resolve(index, edges["inherits:" + profile["inherits"]], depth + 1))
    includes = profile.get("include") or []
    for name in [includes] if isinstance(includes, str) else includes:
        out.update(resolve(index, edges["include:" + name], depth + 1))
    out.update(profile)
    return out


def test_every_file_is_a_compact_json_object():
    files = sorted(DATA.rglob("*"))
    assert files
    for path in (p for p in files if p.is_file()):
        assert path.suffix == ".json", path
        text = path.read_text(encoding="utf-8")
        value = json.loads(text)
        assert isinstance(value, dict), path
        assert text == json.dumps(value, ensure_ascii=False, separators=(",", ":")) + "\n", \
            f"{path} is not the generator's compact JSON"


def test_supported_targets_match_the_target_documents():
    supported = load(DATA / "translations" / "supported-targets.json")["targets"]
    documents = sorted((DATA / "translations" / "targets").glob("*.json"))
    assert [d.name for d in documents] == sorted(t[2] for t in BUILTIN_TARGETS)
    assert [(e["slicer_id"], e["application_version"]) for e in supported] == [t[:2] for t in BUILTIN_TARGETS]
    for entry, (slicer, version, filename) in zip(supported, BUILTIN_TARGETS):
        document = target(filename)
        assert document["target_contract"] == {
            "slicer_id": slicer, "application_version": version, "saved_project_format_version": version}
        assert ("project_format" in document) == (slicer == "PrusaSlicer")
        assert document.get("project_format", "prusa3") == "prusa3"
        inventory = load(DATA / "translations" / "native-fields" / entry["filename"])
        contract = document["process_settings_contract"]
        assert (inventory["slicer_id"], inventory["application_version"]) == (slicer, version)
        assert inventory["source"] == contract["source"]
        assert isinstance(inventory["fields"], dict) and inventory["fields"]


def test_canonical_identities_are_unique_and_consistent(canonical):
    raw = load(DATA / "translations" / "canonical.json")
    for group, (pattern, key) in ID_PATTERNS.items():
        ids = [entry[key] for entry in raw[group]]
        assert len(ids) == len(set(ids)), group
        assert all(re.match(pattern, uid) for uid in ids), group
    assert {"material:pla", "material:petg"} <= set(canonical["materials"])
    for machine in canonical["machines"].values():
        assert set(machine["supported_nozzle_uids"]) <= set(canonical["nozzles"])
        assert set(machine["supported_build_plate_uids"]) <= set(canonical["build_plates"])


@pytest.mark.parametrize("slicer, version, filename", BUILTIN_TARGETS)
def test_bindings_name_canonical_hardware(canonical, slicer, version, filename):
    document = target(filename)
    plates = {}
    for plate in document["build_plate_bindings"]:
        assert all(isinstance(plate[k], str) and plate[k] for k in
                   ("build_plate_uid", "project_value", "plate_value", "sidecar_value"))
        assert plate["build_plate_uid"] in canonical["build_plates"]
        assert plate["build_plate_uid"] not in plates
        plates[plate["build_plate_uid"]] = plate
    if slicer != "PrusaSlicer":
        assert any(p["project_value"] == "Textured PEI Plate" for p in plates.values())
    machines = {}
    for binding in document["machine_bindings"]:
        pair = (binding["machine_uid"], binding["nozzle_uid"])
        assert pair not in machines, f"two machine bindings for {pair}"
        machines[pair] = binding
        machine = canonical["machines"][binding["machine_uid"]]
        assert binding["nozzle_uid"] in machine["supported_nozzle_uids"]
        assert isinstance(binding["printer_model"], str) and binding["printer_model"]
        assert isinstance(binding["nozzle_diameter"], list) and binding["nozzle_diameter"]
        assert binding["source_profile_name"]
        assert set(binding["supported_build_plate_uids"]) <= set(machine["supported_build_plate_uids"])
        assert set(binding["supported_build_plate_uids"]) <= set(plates)
    assert len({m for m, _ in machines}) >= 2
    profiles = {p["material_profile_key"]: p for p in document["material_profiles"]}
    sets = {s["target_parameter_set_key"]: s for s in document["target_parameter_sets"]}
    assert len(profiles) == len(document["material_profiles"])
    assert len(sets) == len(document["target_parameter_sets"])
    materials = {}
    for binding in document["material_bindings"]:
        assert (binding["machine_uid"], binding["nozzle_uid"]) in machines
        assert binding["material_uid"] in canonical["materials"]
        assert binding["write_policy"] == "target_native_preset"
        key = (binding["machine_uid"], binding["nozzle_uid"], binding["material_uid"])
        assert key not in materials, f"two presets bound to {key}"
        materials[key] = binding
        for member in ("native_profile_id", "native_filament_id", "native_material_type", "native_vendor"):
            assert isinstance(binding[member], str) and binding[member], member
        profile = profiles[binding["material_profile_key"]]
        assert (profile["material_uid"], profile["native_profile_id"]) == (
            binding["material_uid"], binding["native_profile_id"])
        assert "target_parameters" not in profile and "managed_parameter_keys" not in profile
        parameters = sets[profile["target_parameter_set_key"]]
        managed = parameters["managed_parameter_keys"]
        assert len(managed) == len(set(managed)) and all(managed)
        assert {"filament_start_gcode", "filament_end_gcode"} <= set(managed)
        assert parameters["target_parameters"] and set(parameters["target_parameters"]) <= set(managed)
        for parameter in parameters["target_parameters"].values():
            assert parameter["cardinality"] in ("per_slot", "per_slot_group")
            assert parameter["values"] and all(isinstance(v, str) for v in parameter["values"])
            assert parameter["cardinality"] == "per_slot_group" or len(parameter["values"]) == 1
    for machine_uid, nozzle_uid in machines:
        offered = {m for (mu, nu, m) in materials if (mu, nu) == (machine_uid, nozzle_uid)}
        gaps = MATERIAL_GAPS.get((slicer, machine_uid), set())
        assert {"material:pla", "material:petg", "material:abs", "material:tpu"} - gaps <= offered
        assert not gaps & offered, f"{machine_uid} binds a material its vendor has no preset for"
        fibre = offered & {"material:pla_cf", "material:petg_cf", "material:pet_cf"}
        assert bool(fibre) == ("fibre" not in gaps), machine_uid


@pytest.mark.parametrize("slicer, version, filename", BUILTIN_TARGETS)
def test_process_contract(slicer, version, filename):
    contract = target(filename)["process_settings_contract"]
    assert {"fields", "aliases", "unsupported_fields", "value_aliases", "source"} <= set(contract)
    assert not REQUEST_FIELDS & set(contract["fields"])
    assert not REQUEST_FIELDS & set(contract["aliases"])
    assert set(contract["aliases"].values()) <= set(contract["fields"])
    if slicer == "OrcaSlicer":
        assert contract["fields"]["precise_outer_wall"]["type"] == "bool"
    for key, aliases in contract["value_aliases"].items():
        assert set(aliases.values()) <= set(contract["fields"][key]["values"])
    for field in contract["fields"].values():
        if field["type"] == "enum":
            assert field["values"] and all(isinstance(v, str) for v in field["values"])


@pytest.mark.parametrize("slicer, version, filename", ORDINARY)
def test_build_plates_carry_the_saved_bed_types(slicer, version, filename):
    for plate in target(filename)["build_plate_bindings"]:
        assert plate["project_value"] in SAVED_BED_TYPES, plate
        assert plate["plate_value"] == plate["project_value"]
        assert plate["sidecar_value"] == SAVED_BED_TYPES[plate["project_value"]]


@pytest.mark.parametrize("slicer, version, filename", ORDINARY)
def test_package_dialect(slicer, version, filename):
    dialect = target(filename)["package_dialect"]
    snapshot = dialect["filament_snapshot"]
    assert (snapshot["difference_list_key"], snapshot["filament_slot_offset"],
            snapshot["trailing_entry_count"]) == ("different_settings_to_system", 1, 1)
    rules = snapshot["array_rules"]
    assert sum("filament_settings_id" in r["keys"] for r in rules if r["selection"] != "matrix") == 1
    for rule in rules:
        assert rule["selection"] in ("default", "group", "default_or_group", "slot_index", "matrix")
        assert isinstance(rule["group_size"], int) and rule["group_size"] >= 1
        assert isinstance(rule["material_source_override"], bool)
        assert rule["keys"] and all(isinstance(k, str) and k for k in rule["keys"])
    # A key under two rules would take the later rule's values but be compared by both.
    governed = [key for rule in rules for key in rule["keys"]]
    assert len(governed) == len(set(governed))
    for key in snapshot["native_schema_defaults"]["values"]:
        assert key.startswith("filament_") or key in MATERIAL_KEYS, key
    assert snapshot["cut_retraction_filament_keys"] and snapshot["cut_retraction_machine_keys"]
    wipe_tower = dialect["wipe_tower"]
    six = ["enabled_key", "x_key", "y_key", "width_key", "rotation_key", "process_difference_key"]
    assert set(wipe_tower) - {"wall_type"} == set(six)
    assert len({wipe_tower[k] for k in six}) == 6 and all(wipe_tower[k] for k in six)
    if "wall_type" in wipe_tower:
        assert set(wipe_tower["wall_type"]) == {"key", "values"}
        assert wipe_tower["wall_type"]["key"] not in {wipe_tower[k] for k in six}
        assert wipe_tower["wall_type"]["values"] and set(wipe_tower["wall_type"]["values"]) <= {"rib", "rectangle"}
    defaults = dialect["wipe_tower_placement"]["native_defaults"]
    assert all(isinstance(v, (str, bool, int, float)) for v in defaults.values())
    flush = dialect["flush_volume_defaults"]
    assert isinstance(flush["matrix_per_nozzle"], bool) and len(flush["load_unload_volumes"]) == 2
    parts = dialect["settings_parts"]
    assert len({parts[k] for k in ("model_settings", "project_settings", "slice_info")}) == 3
    resources = dialect["metadata_components"]["resources"]
    assert resources and len({r["path"] for r in resources}) == len(resources)


def test_native_sources_resolve(index):
    assert index["schema_version"] == 1 and isinstance(index["references"], dict)
    seen = set()
    documents = {t[0]: target(t[2]) for t in ORDINARY}
    for source in index["sources"]:
        selection = tuple(source[k] for k in ("slicer_id", "application_version", "machine_uid", "nozzle_uid"))
        assert selection not in seen, f"two sources for {selection}"
        seen.add(selection)
        document = documents[source["slicer_id"]]
        assert document["target_contract"]["application_version"] == source["application_version"]
        binding = next(b for b in document["machine_bindings"]
                       if (b["machine_uid"], b["nozzle_uid"]) == selection[2:])
        assert binding["source_profile_name"] == source["source_machine_profile_name"]
        machine = resolve(index, source["machine_profile_path"])
        assert machine["name"] == source["source_machine_profile_name"]
        assert (machine["printer_model"], machine["nozzle_diameter"]) == (
            binding["printer_model"], binding["nozzle_diameter"])
        assert set(source["availability"]) == {"machine", "process", "material", "reason"}
        for option in source["print_profile_options"] + source["filament_profile_options"]:
            if "path" in option:
                assert load(SOURCES / option["path"])["name"] == option["name"]
            else:
                assert option["unavailable_reason"], option["name"]
        prints = [o for o in source["print_profile_options"] if "path" in o]
        filaments = [o for o in source["filament_profile_options"] if "path" in o]
        assert prints and len(filaments) >= 4
        assert source["default_print_profile_name"] in {o["name"] for o in prints}
        assert set(source["default_filament_profile_names"]) <= {o["name"] for o in filaments}
        for option in prints:
            assert "layer_height" in resolve(index, option["path"])
        offered = {o["name"]: o["path"] for o in filaments}
        for material in document["material_bindings"]:
            if (material["machine_uid"], material["nozzle_uid"]) == selection[2:]:
                preset = resolve(index, offered[material["native_profile_id"]])
                assert [material["native_material_type"]] == preset["filament_type"]
                assert [material["native_vendor"]] == preset["filament_vendor"]
        # The packaged sources compose from their presets; no recorded project pins their process.
        assert "compatibility_project" not in source
    assert {s["slicer_id"] for s in index["sources"]} == set(documents)


def test_references_match_the_profiles(index):
    profiles = {str(p.relative_to(SOURCES)) for p in SOURCES.rglob("*.json")
                if p.name != "source-index.json" and p.parts[-2] != "compatibility" and "prusa-3" not in p.parts}
    referenced = set(index["references"]) | {t for e in index["references"].values() for t in e.values()}
    assert referenced <= profiles
    includes = 0
    for path in profiles:
        profile = load(SOURCES / path)
        edges = index["references"].get(path, {})
        expected = {}
        if profile.get("inherits"):
            expected["inherits:" + profile["inherits"]] = None
        for name in profile.get("include", []):
            expected["include:" + name] = None
            includes += 1
        assert set(edges) == set(expected), path
        for edge, reference in edges.items():
            assert load(SOURCES / reference)["name"] == edge.split(":", 1)[1], f"{path} {edge}"
    assert includes >= 1


def test_each_source_filament_set_combines(index):
    """Presets of one source carry only per-slot material keys, in the same shapes, so any mix composes."""
    for source in index["sources"]:
        document = target(next(t[2] for t in ORDINARY if t[0] == source["slicer_id"]))
        snapshot = document["package_dialect"]["filament_snapshot"]
        rules = {k: r for r in snapshot["array_rules"] for k in r["keys"]}
        ignored = set(snapshot["ignored_native_profile_keys"])
        defaults = snapshot["native_schema_defaults"]["values"]
        shapes = None
        for option in (o for o in source["filament_profile_options"] if "path" in o):
            profile = resolve(index, option["path"])
            # An empty list offers a preset to every machine.
            printers = profile["compatible_printers"]
            assert not printers or source["source_machine_profile_name"] in printers, option["name"]
            assert len(profile["filament_type"]) == 1 and profile["filament_type"][0].strip()
            keys = set(profile) - PROFILE_METADATA_KEYS - ignored
            for key in keys:
                material = rules[key]["material_source_override"] if key in rules else (
                    key.startswith("filament_") or key in MATERIAL_KEYS)
                assert material, f"{option['name']} carries non-material key {key}"
            option_shapes = {k: len(profile[k]) if isinstance(profile[k], list) else 1 for k in keys}
            assert all(width == 1 for width in option_shapes.values()), option["name"]
            if shapes is None:
                shapes = option_shapes
            differing = shapes.keys() ^ option_shapes.keys()
            assert differing <= set(defaults), f"{option['name']} differs from its source's presets in {differing}"


def apply_patch(document, operations):
    """The add, replace and remove operations of a JSON Patch, which are all the catalog uses."""
    document = json.loads(json.dumps(document))
    for operation in operations:
        *parents, last = [p.replace("~1", "/").replace("~0", "~") for p in operation["path"].split("/")[1:]]
        node = document
        for part in parents:
            node = node[int(part)] if isinstance(node, list) else node[part]
        assert operation["op"] in ("add", "replace", "remove"), operation
        if operation["op"] == "remove":
            del node[int(last) if isinstance(node, list) else last]
        else:
            assert operation["op"] == "add" or last in node, operation["path"]
            node[last] = operation["value"]
    return document


def prusa3_machine_uid(hw_config):
    slug = re.sub(r"[^a-z0-9]+", "-", hw_config["model"].lower()).rstrip("-")
    uid = "prusa:" + slug + (f"-{hw_config['tool_count']}t" if hw_config["tool_count"] > 1 else "")
    feeder = hw_config["tools"]["0"].get("feeder")
    return uid + ("-" + feeder["model"].replace("_", "-").lower() if feeder else "")


def test_prusa3_catalog_resolves_to_its_bound_hardware(canonical):
    catalog = load(SOURCES / "prusa-3" / "catalog.json")
    document = target("prusa-slicer-3.0.0-alpha12.json")
    bound = {(b["machine_uid"], b["nozzle_uid"]): b for b in document["machine_bindings"]}
    assert catalog["application_version"] == "3.0.0-alpha12"
    resolved = []
    for position, source in enumerate(catalog["sources"]):
        parent = source.get("config_parent")
        assert parent is None or 0 <= parent < position
        container = apply_patch(catalog["base"] if parent is None else resolved[parent], source["config_patch"])
        resolved.append(container)
        hw_config = container["preset"]["hw_config"]
        assert prusa3_machine_uid(hw_config) == source["machine_uid"]
        for tool in hw_config["tools"].values():
            assert f"nozzle:{tool['features']['nozzle_diameter']:g}mm" == source["nozzle_uid"]
        binding = bound[(source["machine_uid"], source["nozzle_uid"])]
        assert binding["printer_model"] == hw_config["model"]
        assert hw_config["model"] in PRUSA3_MODELS, hw_config["model"]
        assert source["nozzle_uid"] in canonical["machines"][source["machine_uid"]]["supported_nozzle_uids"]
        slots = len(container["preset"]["materials"])
        for key in ("temperature", "filament_type", "filament_colour"):
            assert len(container["configuration"]["filament_settings"][key]) == slots
        assert container["preset"]["hw_config"]["sheet"]["type"] in {
            p["project_value"] for p in document["build_plate_bindings"]}
        assert container["preset"]["hw_config"]["sheet"]["type"] in PRUSA3_SHEETS
        if hw_config["model"] == "COREONE":
            # The CORE One's standard nozzle, not the high-flow one of Prusa's default configuration.
            assert hw_config["tools"]["0"]["features"]["nozzle_high_flow"] is False
    # Several sources of one machine and nozzle are that hardware with other presets loaded.
    assert {(s["machine_uid"], s["nozzle_uid"]) for s in catalog["sources"]} == set(bound)
    for source, container in zip(catalog["sources"], resolved):
        assert [m["name"] for m in container["preset"]["materials"]] == source["default_filament_profile_names"]


def test_sources_agree_with_their_slicer(index):
    """Contract fields and wipe-tower keys exist in the slicer's own process, in the shape it stores them."""
    documents = {t[0]: target(t[2]) for t in ORDINARY}
    for source in index["sources"]:
        document = documents[source["slicer_id"]]
        default = next(o for o in source["print_profile_options"] if o["name"] == source["default_print_profile_name"])
        process = resolve(index, default["path"])
        per_extruder = source["slicer_id"] in PER_EXTRUDER_PROCESS
        assert isinstance(process["outer_wall_speed"], list) == per_extruder, source["slicer_id"]
        assert not (per_extruder and ORCA_ONLY_PROCESS_KEYS & set(process)), source["slicer_id"]
        for key, field in document["process_settings_contract"]["fields"].items():
            assert key in process, (source["slicer_id"], key)
            assert isinstance(process[key], list) == field.get("array", False), (source["slicer_id"], key)
        dialect = document["package_dialect"]
        tower = dialect["wipe_tower"]
        keys = {tower[k] for k in ("enabled_key", "x_key", "y_key", "width_key", "rotation_key")}
        keys |= {tower["wall_type"]["key"]} if "wall_type" in tower else set()
        keys |= set(dialect["wipe_tower_placement"]["native_defaults"])
        assert keys <= set(process), (source["slicer_id"], keys - set(process))


# A project a slicer saves holds every option it knows (322-641 keys in real saves); the built-in
# sources carry them all in their root presets, in the shape the slicer saves them.
SAVED_KEY_COUNTS = {"BambuStudio": 560, "OrcaSlicer": 600, "QIDIStudio": 350, "ElegooSlicer": 470,
                    "AnycubicSlicerNext": 480, "FlashStudio": 580, "SnapmakerOrca": 550}
# Value shapes real saves of each slicer hold: a text, or an array per extruder (variant).
SAVED_SHAPES = {
    "BambuStudio": {"nozzle_type": list, "outer_wall_speed": list, "retraction_length": list},
    "OrcaSlicer": {"nozzle_type": list, "outer_wall_speed": str, "thumbnails": str, "retraction_length": list},
    "QIDIStudio": {"nozzle_type": list, "outer_wall_speed": list, "retraction_length": list},
    "ElegooSlicer": {"nozzle_type": str, "outer_wall_speed": str, "thumbnails": str, "retraction_length": list},
    "AnycubicSlicerNext": {"nozzle_type": str, "outer_wall_speed": str, "thumbnails": str, "retraction_length": list},
    "FlashStudio": {"nozzle_type": list, "outer_wall_speed": str, "thumbnails": str, "retraction_length": list},
    "SnapmakerOrca": {"nozzle_type": str, "outer_wall_speed": str, "thumbnails": str, "retraction_length": list},
}
# Options one OrcaSlicer-based slicer saves and another does not (None: the slicer has no such option).
VENDOR_OPTIONS = {
    "fuzzy_skin_ripple_offset": {"OrcaSlicer"},
    "smooth_coefficient": {"AnycubicSlicerNext", "BambuStudio"},
    "thumbnails_internal": {"AnycubicSlicerNext"},
    "dithering_z_step_size": {"SnapmakerOrca"},
    "filament_retract_length_toolchange": {"SnapmakerOrca"},
}
# Machine options a project holds once per extruder.
PER_EXTRUDER_MACHINE_KEYS = ["nozzle_diameter", "retraction_length", "retract_length_toolchange", "z_hop",
                             "retraction_speed", "deretraction_speed", "max_layer_height", "min_layer_height",
                             "extruder_offset", "extruder_colour", "wipe", "retract_when_changing_layer"]


def default_project(index, source, document):
    """What the built-in composition lays out from a source's default presets, before its own stamps."""
    snapshot = document["package_dialect"]["filament_snapshot"]
    rules = {key: rule for rule in snapshot["array_rules"] for key in rule["keys"]}
    process = next(o for o in source["print_profile_options"] if o["name"] == source["default_print_profile_name"])
    filament = next(o for o in source["filament_profile_options"]
                    if o["name"] == source["default_filament_profile_names"][0])
    project = {}
    for path in (source["machine_profile_path"], process["path"]):
        project.update(resolve(index, path))
    slot = {**snapshot["native_schema_defaults"]["values"], **resolve(index, filament["path"])}
    for key, value in slot.items():
        material = rules[key]["material_source_override"] if key in rules else (
            key.startswith("filament_") or key in MATERIAL_KEYS)
        project[key] = (value if isinstance(value, list) else [value]) if material else value
    return {k: v for k, v in project.items() if k not in PROFILE_METADATA_KEYS}


@pytest.fixture(scope="module")
def default_projects(index):
    documents = {t[0]: target(t[2]) for t in ORDINARY}
    return [(s, default_project(index, s, documents[s["slicer_id"]])) for s in index["sources"]
            if s["slicer_id"] in documents]


def test_default_sources_hold_what_a_saved_project_holds(default_projects):
    for source, project in default_projects:
        slicer = source["slicer_id"]
        assert len(project) >= SAVED_KEY_COUNTS[slicer], (source["source_machine_profile_name"], len(project))
        for key, shape in SAVED_SHAPES[slicer].items():
            assert (type(project[key]) if key in project else None) is shape, (slicer, key)
        for key, slicers in VENDOR_OPTIONS.items():
            assert (key in project) == (slicer in slicers), (slicer, key)


def test_orca_based_targets_differ_where_their_vendors_differ(default_projects):
    keys = {}
    for source, project in default_projects:
        keys.setdefault(source["slicer_id"], set()).update(project)
    orca_based = ["OrcaSlicer", "ElegooSlicer", "AnycubicSlicerNext", "FlashStudio", "SnapmakerOrca"]
    assert len({frozenset(keys[slicer]) for slicer in orca_based}) == len(orca_based)


@pytest.mark.parametrize("slicer, version, filename", ORDINARY)
def test_material_keys_and_schema_defaults_are_per_slot_arrays(index, slicer, version, filename):
    snapshot = target(filename)["package_dialect"]["filament_snapshot"]
    slot_keys = {k for rule in snapshot["array_rules"] if rule["material_source_override"] for k in rule["keys"]}
    defaults = snapshot["native_schema_defaults"]["values"]
    # Material defaults only: a printer or process default would overwrite the machine's own value.
    assert set(defaults) <= slot_keys | {k for k in defaults if k.startswith("filament_") or k in MATERIAL_KEYS}
    for key, value in defaults.items():
        assert isinstance(value, list) and value and all(isinstance(v, str) for v in value), key
    for source in (s for s in index["sources"] if s["slicer_id"] == slicer):
        for option in source["filament_profile_options"]:
            if "path" in option:
                profile = resolve(index, option["path"])
                texts = sorted(k for k in slot_keys & set(profile) if not isinstance(profile[k], list))
                assert not texts, (option["name"], texts)


def test_per_extruder_machine_keys_follow_the_extruder_count(index):
    for source in index["sources"]:
        if "machine_profile_path" not in source:
            continue
        machine = resolve(index, source["machine_profile_path"])
        extruders = len(machine["nozzle_diameter"])
        variants = len(machine.get("printer_extruder_variant", [])) or extruders
        for key in PER_EXTRUDER_MACHINE_KEYS:
            assert len(machine[key]) in (extruders, variants), (source["source_machine_profile_name"], key)
