"""What holds on every composition road for every flat-project target: the composed project is a
flat object of texts and arrays of texts, every per-slot array is sized for the output slots, the
project composes again as an explicit project with the same palette (a PrusaSlicer 3 project, which
keeps its hardware's slots, composes again unchanged), and a request or project holding a huge value
either composes into such a project or is refused in a sentence of a few hundred characters that
quotes only the start of the value."""
import json

import pytest

import zorvik_metadata as zm

from saved_projects import TARGET_FILES, array_rules, saved_project
from test_merge_sources import two_sources

SOURCE_SLOTS = 4  # the saved projects' own slot count
PALETTE = [{"name": "PLA", "material_type": "PLA", "colour": "#112233"},
           {"name": "PETG", "material_type": "PETG", "colour": "#445566"}]
LONGEST_MESSAGE = 500
FIVE_COLOURS = ["#112233", "#445566", "#778899", "#AABBCC", "#DDEEFF"]  # one more slot than the saved projects hold


def built_in(slots):
    kinds = ["PLA", "ABS"]  # one native preset each on every target's first machine
    palette = [{"material_type": kinds[k % 2], "colour": "#%06X" % (0x101010 * (k % 16))} for k in range(slots)]
    return lambda base, project: (None, {**base, "project_source": "zorvik_native", "source_materials": palette})


def keep_hardware(slots=len(PALETTE), **members):
    def road(base, project):
        return project, {"slicer_id": base["slicer_id"], "application_version": base["application_version"],
                         "hardware_mode": "preserve_source", "source_materials": (PALETTE * slots)[:slots], **members}
    return road


def bound(material_mode="preserve_template", **members):
    """The target's machine bound in place of the source's hardware, the source's slots kept or compacted,
    with the source's materials or the target's own PLA preset in every slot."""
    if material_mode == "target_native_preset":
        members = {"material_uid": "material:pla", **members}
    return lambda base, project: (project, {**base, "material_mode": material_mode,
                                            "filament_colour": [entry["colour"] for entry in PALETTE], **members})


def merged(base, project):
    _, request, source, _ = two_sources(base["slicer_id"])
    return source, request


# road: (request builder, output slot count; None where the road chooses the layout itself)
ROADS = {
    "built-in, 1 slot": (built_in(1), 1),
    "built-in, 2 slots": (built_in(2), 2),
    "built-in, 5 slots": (built_in(5), 5),
    "built-in, 16 slots": (built_in(16), 16),
    "explicit, compact, 1 slot": (keep_hardware(1, filament_slot_mode="compact"), 1),
    "explicit, compact": (keep_hardware(filament_slot_mode="compact"), len(PALETTE)),
    "explicit, compact, 16 slots": (keep_hardware(16, filament_slot_mode="compact"), 16),
    "explicit, preserving": (keep_hardware(filament_slot_mode="preserve"), SOURCE_SLOTS),
    "explicit, bound, compact": (bound(filament_slot_mode="compact", filament_source_slots=[2, 0],
                                       default_filament_source_slot=1), len(PALETTE)),
    "explicit, bound, compact, 5 slots": (bound(filament_slot_mode="compact", default_filament_source_slot=1,
                                                filament_colour=FIVE_COLOURS), len(FIVE_COLOURS)),
    "explicit, bound, preserving": (bound(filament_slot_mode="preserve", filament_source_slots=[2, 0]), SOURCE_SLOTS),
    "explicit, bound native, compact": (bound("target_native_preset", filament_slot_mode="compact",
                                              filament_source_slots=[2, 0], default_filament_source_slot=1),
                                        len(PALETTE)),
    "explicit, bound native, preserving": (bound("target_native_preset", filament_slot_mode="preserve",
                                                 preserve_source_material_settings=True), SOURCE_SLOTS),
    "merge": (merged, 6),
    "auto": (keep_hardware(hardware_mode="auto"), None),
}


def compose(project, request):
    if project is None:
        return zm.compose_project_settings(request)
    return zm.compose_project_settings(project, request)


def slot_array_widths(target):
    """(key, entries per output slot) of every per-slot array the target's snapshot rules name; a
    flush matrix has one row of entries per slot and so no fixed width."""
    for rule in array_rules(target):
        if rule["selection"] != "matrix":
            for key in rule["keys"]:
                yield key, rule["group_size"]


def check_slot_arrays(target, composed, slots):
    for key, width in slot_array_widths(target):
        if isinstance(composed.get(key), list):
            assert len(composed[key]) == slots * width, key
    matrix = composed.get("flush_volumes_matrix", [])
    assert len(matrix) % (slots * slots) == 0 and matrix, "flush_volumes_matrix"
    snapshot = target["package_dialect"]["filament_snapshot"]
    assert len(composed[snapshot["difference_list_key"]]) == (
        snapshot["filament_slot_offset"] + slots + snapshot["trailing_entry_count"]), snapshot["difference_list_key"]
    for key in ("filament_colour", "filament_multi_colour", "filament_type", "filament_settings_id"):
        if key in composed:
            assert len(composed[key]) == slots, key


def palette(composed):
    return [composed[key] for key in ("filament_settings_id", "filament_type", "filament_colour")]


def check_composed(target, base, composed, expected_slots, own_hardware=False):
    """A flat project sized for its slots, which composes again with the same palette: fed back as it is
    onto the base request's machine (unless it keeps hardware of its own), and with its own slots asked
    for as the palette."""
    assert all(isinstance(value, str) or (isinstance(value, list) and all(isinstance(v, str) for v in value))
               for value in composed.values()), [key for key, value in composed.items()
                                                 if not isinstance(value, (str, list))]
    slots = len(composed["filament_settings_id"])
    assert slots == expected_slots or (expected_slots is None and slots in (len(PALETTE), SOURCE_SLOTS))
    check_slot_arrays(target, composed, slots)

    names, kinds, colours = palette(composed)
    # A name that slots of several types share asks for none of them; those slots are asked for by type.
    named = len(set(names)) == len(set(zip(names, kinds)))
    asked = keep_hardware(filament_slot_mode="compact", source_materials=[
        {**({"name": name} if named else {}), "material_type": kind, "colour": colour}
        for name, kind, colour in zip(names, kinds, colours)])
    results = [compose(*asked(base, composed))]
    if not own_hardware:
        results.append(compose(composed, {**base, "material_mode": "preserve_template"}))
    for again in results:
        assert palette(again["project_settings"]) == palette(composed)
        check_slot_arrays(target, again["project_settings"], slots)


@pytest.mark.parametrize("road", ROADS)
@pytest.mark.parametrize("slicer_id", sorted(TARGET_FILES))
def test_every_road_composes_a_flat_project_sized_for_its_slots(slicer_id, road):
    target, base, source = saved_project(slicer_id)
    build, expected_slots = ROADS[road]
    check_composed(target, base, compose(*build(base, source))["project_settings"], expected_slots)


HUGE = "x" * 100_000


def poisoned(members):
    """The road's request with some members replaced by huge values."""
    def edit(request):
        return {**request, **members}
    return edit


def huge_palette_entry(member):
    def edit(request):
        entries = request.get("source_materials") or PALETTE
        return {**request, "source_materials": [{**entries[0], member: HUGE}, *entries[1:]]}
    return edit


def huge_merge_source(request):
    sources = request.get("merge_sources")
    if not sources:
        return {**request, "merge_sources": [{"source_id": HUGE, "slots": [{"source_slot_id": HUGE}]}]}
    first = {**sources[0], "source_id": HUGE, "slots": [{**sources[0]["slots"][0], "slot_name": HUGE}]}
    return {**request, "merge_sources": [first, *sources[1:]]}


POISONS = {
    "machine_uid": poisoned({"machine_uid": HUGE}),
    "nozzle_uid": poisoned({"nozzle_uid": HUGE}),
    "build_plate_uid": poisoned({"build_plate_uid": HUGE}),
    "hardware_mode": poisoned({"hardware_mode": HUGE}),
    "filament_slot_mode": poisoned({"filament_slot_mode": HUGE}),
    "material_mode": poisoned({"material_mode": HUGE}),
    "material_uids": poisoned({"material_mode": "target_native_preset", "material_uids": [HUGE]}),
    "native_filament_profile_names": poisoned({"native_filament_profile_names": [HUGE]}),
    "native_print_profile_name": poisoned({"native_print_profile_name": HUGE}),
    "filament_source_slots": poisoned({"filament_source_slots": [HUGE, HUGE]}),
    "process field": poisoned({"process_settings": {HUGE: "1"}}),
    "process value": poisoned({"process_settings": {"layer_height": HUGE}}),
    "palette type": huge_palette_entry("material_type"),
    "palette colour": huge_palette_entry("colour"),
    "palette name": huge_palette_entry("name"),
    "merge source": huge_merge_source,
}


CUT = "x" * 200 + "..."  # what a refusal quotes of HUGE


class Composes:
    """A row that composes a sound project: of `slots` slots where the row itself sets the count."""

    def __init__(self, slots=None):
        self.slots = slots


COMPOSES = Composes()
BUILT_IN = [road for road in ROADS if road.startswith("built-in")]
KEPT_HARDWARE = ["explicit, compact, 1 slot", "explicit, compact", "explicit, compact, 16 slots", "explicit, preserving"]
BOUND = ["explicit, bound, compact", "explicit, bound, compact, 5 slots", "explicit, bound, preserving"]
BOUND_NATIVE = ["explicit, bound native, compact", "explicit, bound native, preserving"]
BINDING = BOUND + BOUND_NATIVE + ["merge"]


def by_road(*groups, roads=ROADS):
    """{road: outcome} from (roads, outcome) pairs that name every road once. An outcome is COMPOSES,
    the refusal's whole sentence ({cut} the quoted start of HUGE, {slicer_id} and the like the base
    request's members), or a function of the slicer that gives one of those."""
    table = {road: outcome for names, outcome in groups for road in names}
    if sorted(table) != sorted(roads) or len(table) != sum(len(names) for names, _ in groups):
        raise ValueError(f"outcomes name the roads {sorted(table)}")
    return table


def unsupported_request_field(key):
    return (f"request contains unsupported field '{key}' in Zorvik's request API [sdk_not_supported]; native "
            "compatibility has not been checked")


NO_MERGED_SLOT = "merged source slot is outside the selected palette"
# A road that keeps the source's hardware, or chooses a machine itself (auto), reads neither the machine
# nor the nozzle of the request.
REQUEST_OUTCOMES = {
    "machine_uid": by_road(
        (BUILT_IN, "no unique built-in native source for {slicer_id} {application_version} {cut} {nozzle_uid}"),
        (BINDING, "target data has no machines binding for machine_uid='{cut}'"),
        (KEPT_HARDWARE + ["auto"], COMPOSES)),
    "nozzle_uid": by_road(
        (BUILT_IN, "no unique built-in native source for {slicer_id} {application_version} {machine_uid} {cut}"),
        (BINDING, "canonical machine does not support the requested nozzle '{cut}'"),
        (KEPT_HARDWARE + ["auto"], COMPOSES)),
    "build_plate_uid": by_road(
        (BUILT_IN + KEPT_HARDWARE + ["auto"], "target data has no build_plate_bindings binding for build_plate_uid='{cut}'"),
        (BINDING, "canonical machine does not support the requested build plate '{cut}'")),
    "hardware_mode": by_road(
        (BUILT_IN, "built-in native sources require hardware_mode='preserve_source'"),
        (KEPT_HARDWARE + BINDING + ["auto"], "unsupported request.hardware_mode")),
    "filament_slot_mode": by_road(
        (BUILT_IN + KEPT_HARDWARE + ["auto"], "invalid source filament_slot_mode"),
        (BOUND + BOUND_NATIVE, "request.filament_slot_mode must be preserve or compact"),
        (["merge"], "merge_sources already contains the explicit source-to-output slot mapping")),
    # The automatic road sets the material mode itself.
    "material_mode": by_road(
        (BUILT_IN, "built-in native sources require material_mode='preserve_template'"),
        (BINDING, "request.material_mode must be preserve_template or target_native_preset"),
        (KEPT_HARDWARE, "preserve_source hardware requires source materials rather than native material bindings"),
        (["auto"], COMPOSES)),
    "material_uids": by_road(
        (["built-in, 1 slot"], "target has no exact native material binding for '{cut}'"),
        (BUILT_IN[1:], "material_uids must match source_materials slots"),
        (["explicit, bound, compact"], "request.material_uids must match the final logical slot count 2"),
        (["explicit, bound, compact, 5 slots"], "request.material_uids must match the final logical slot count 5"),
        (["explicit, bound, preserving"], "request.material_uids must match the final logical slot count 4"),
        (BOUND_NATIVE, "request.material_uid and request.material_uids are mutually exclusive"),
        (KEPT_HARDWARE, "preserve_source hardware requires source materials rather than native material bindings"),
        (["merge"], "merged source projects must preserve already-composed materials"),
        (["auto"], COMPOSES)),
    "native_filament_profile_names": by_road(
        (["built-in, 1 slot"], "Selected native filament profile '{cut}' does not match this machine and material; "
                               "select a compatible native preset."),
        (BUILT_IN[1:], "native_filament_profile_names must match source_materials slots"),
        (KEPT_HARDWARE + BINDING + ["auto"], unsupported_request_field("native_filament_profile_names"))),
    "native_print_profile_name": by_road(
        (BUILT_IN, "native process source has no exact native profile named '{cut}'"),
        (KEPT_HARDWARE + BINDING + ["auto"], unsupported_request_field("native_print_profile_name"))),
    # Two entries: a palette of two slots reads them before it counts them.
    "filament_source_slots": by_road(
        (["built-in, 2 slots", "explicit, compact", "explicit, preserving", "auto"],
         "filament_source_slots entries must be unsigned source indices or null"),
        (["built-in, 1 slot", "built-in, 5 slots", "built-in, 16 slots", "explicit, compact, 1 slot",
          "explicit, compact, 16 slots"], "filament_source_slots must match the requested source material slots"),
        (["explicit, bound, compact", "explicit, bound, preserving"] + BOUND_NATIVE,
         "request.filament_source_slots[0] must be an unsigned source slot less than the source filament count"),
        (["explicit, bound, compact, 5 slots"], "request.filament_source_slots must match the nonempty filament_colour "
                                                "slots"),
        (["merge"], "merge_sources already contains the explicit source-to-output slot mapping")),
    "process field": by_road(
        (ROADS, "request.process_settings contains unsupported field '{cut}' in Zorvik's process override API "
                "[sdk_not_supported] for {slicer_id} {application_version}; this does not establish native "
                "incompatibility. Query list_native_fields or zorvik fields for native evidence")),
    "process value": by_road((ROADS, "request.process_settings.layer_height must be a finite numeric value")),
    # A road that binds the target's machine takes its slots from the source and reads no palette type.
    "palette type": by_road(
        (BUILT_IN, "no available native filament profile matches source material slot 0 type '" + CUT.upper()
                   + "'; select a compatible native_filament_profile_names entry"),
        (KEPT_HARDWARE + ["auto"], "source project has no material settings for {cut}"),
        (BOUND + BOUND_NATIVE, COMPOSES),
        (["merge"], NO_MERGED_SLOT)),
    "palette colour": by_road((BUILT_IN + KEPT_HARDWARE + BOUND + BOUND_NATIVE + ["auto"], COMPOSES),
                              (["merge"], NO_MERGED_SLOT)),
    "palette name": by_road((BUILT_IN + KEPT_HARDWARE + BOUND + BOUND_NATIVE + ["auto"], COMPOSES),
                            (["merge"], NO_MERGED_SLOT)),
    # A merge names its sources and slots as it likes (the poisoned source keeps one of its four slots);
    # elsewhere the member is refused.
    "merge source": by_road(
        (BUILT_IN + KEPT_HARDWARE + ["auto"], "request.merge_sources[0].slots[0].source_slot_id must be a non-negative "
                                              "integer"),
        (BOUND, "merge_sources already contains the explicit source-to-output slot mapping"),
        (BOUND_NATIVE, "merged source projects must preserve already-composed materials"),
        (["merge"], Composes(slots=3))),
}


def expected_outcome(outcome, slicer_id, base):
    if callable(outcome):
        outcome = outcome(slicer_id)
    return outcome if isinstance(outcome, Composes) else outcome.format(cut=CUT, **base)


def check_outcome(target, base, project, request, outcome, expected_slots, own_hardware=False):
    """The row composes a sound project, or is refused in the expected bounded sentence."""
    if isinstance(outcome, Composes):
        check_composed(target, base, compose(project, request)["project_settings"], outcome.slots or expected_slots,
                       own_hardware)
        return
    with pytest.raises(ValueError) as refusal:
        compose(project, request)
    assert len(str(refusal.value)) <= LONGEST_MESSAGE
    assert str(refusal.value) == outcome


@pytest.mark.parametrize("poison", POISONS)
@pytest.mark.parametrize("road", ROADS)
@pytest.mark.parametrize("slicer_id", sorted(TARGET_FILES))
def test_a_huge_request_value_composes_or_is_quoted_in_part(slicer_id, road, poison):
    target, base, source = saved_project(slicer_id)
    build, expected_slots = ROADS[road]
    project, request = build(base, source)
    outcome = expected_outcome(REQUEST_OUTCOMES[poison][road], slicer_id, base)
    check_outcome(target, base, project, POISONS[poison](request), outcome, expected_slots)


PROJECT_POISONS = {
    "printer model": lambda project: {**project, "printer_model": HUGE},
    "slot profile": lambda project: {**project, "filament_settings_id": [HUGE] * SOURCE_SLOTS},
    "slot type": lambda project: {**project, "filament_type": [HUGE] * SOURCE_SLOTS},
    "slot count": lambda project: {**project, "filament_type": ["PLA"] * 100_000},
    "difference list": lambda project: {**project, "different_settings_to_system": [HUGE]},
    "bed type": lambda project: {**project, "curr_bed_type": HUGE},
}
# A project kept on its own machine or plate is bound to neither of the base request's again.
OWN_HARDWARE = {"printer model", "bed type"}
SOURCE_ROADS = [road for road in ROADS if road not in BUILT_IN]
# A PLA palette slot still finds a slot whose preset name says "PLA Basic" when no slot type says PLA.
PLA_BASIC_PRESETS = {"BambuStudio", "FlashStudio", "OrcaSlicer"}
PROJECT_OUTCOMES = {
    "printer model": by_road(
        (KEPT_HARDWARE + ["auto"], COMPOSES),
        (BINDING, "source project machine model does not match the exact target machine"), roads=SOURCE_ROADS),
    "slot profile": by_road((SOURCE_ROADS, COMPOSES), roads=SOURCE_ROADS),
    "slot type": by_road(
        (KEPT_HARDWARE, lambda slicer_id: COMPOSES if slicer_id in PLA_BASIC_PRESETS
            else "source project has no material settings for PLA"),
        (BINDING + ["auto"], COMPOSES), roads=SOURCE_ROADS),
    "slot count": by_road(
        (KEPT_HARDWARE + BOUND + BOUND_NATIVE + ["auto"], "project.filament_type slots must match filament_settings_id"),
        (["merge"], "source project different_settings_to_system count does not match its declared filament-slot "
                    "protocol"), roads=SOURCE_ROADS),
    "difference list": by_road(
        (KEPT_HARDWARE + ["auto"], COMPOSES),
        (BOUND + ["explicit, bound native, compact"],
         "filament snapshot difference-list entry count does not match the source slot layout"),
        (["explicit, bound native, preserving"], "filament snapshot difference-list entry count does not match the "
                                                 "slot layout"),
        (["merge"], "merged sources have different process or machine-tail difference entries"), roads=SOURCE_ROADS),
    "bed type": by_road(
        (KEPT_HARDWARE + BOUND_NATIVE + ["auto"], COMPOSES),
        (BOUND + ["merge"], "preserve_template build plate conflicts with the selected target plate"),
        roads=SOURCE_ROADS),
}


@pytest.mark.parametrize("poison", PROJECT_POISONS)
@pytest.mark.parametrize("road", SOURCE_ROADS)
@pytest.mark.parametrize("slicer_id", sorted(TARGET_FILES))
def test_a_huge_project_value_composes_or_is_quoted_in_part(slicer_id, road, poison):
    target, base, source = saved_project(slicer_id)
    build, expected_slots = ROADS[road]
    project, request = build(base, source)
    outcome = expected_outcome(PROJECT_OUTCOMES[poison][road], slicer_id, base)
    check_outcome(target, base, PROJECT_POISONS[poison](project), request, outcome, expected_slots,
                  poison in OWN_HARDWARE)


PRUSA3 = {"slicer_id": "PrusaSlicer", "application_version": "3.0.0-alpha12", "project_source": "zorvik_native",
          "machine_uid": "prusa:mk4s", "nozzle_uid": "nozzle:0.4mm", "source_materials": PALETTE[:1]}


def check_prusa3_composed(result, machine_uid):
    """Every slot structure holds the hardware's slots, and the project composes again unchanged."""
    native_slots = result["slot_projection"]["output_slot_count"]
    container = result["project_settings"]["config_containers"][0]
    assert len(container["preset"]["materials"]) == native_slots
    assert len(container["configuration"]["project_settings"]["extruder_colour"]) == native_slots
    assert all(len(values) == native_slots for values in container["configuration"]["filament_settings"].values())
    request = {key: PRUSA3[key] for key in ("slicer_id", "application_version", "nozzle_uid")}
    again = compose(result["project_settings"], {**request, "machine_uid": machine_uid})
    assert again["project_settings"]["config_containers"] == result["project_settings"]["config_containers"]


# A PrusaSlicer 3 project is its native document, not a flat one: its slots are the hardware's.
@pytest.mark.parametrize("machine_uid, slots", [
    ("prusa:mk4s", 1), ("prusa:coreone", 1), ("prusa:mk4s-mmu3", 1), ("prusa:mk4s-mmu3", 2),
])
def test_a_prusaslicer_3_project_composes_again_unchanged(machine_uid, slots):
    check_prusa3_composed(compose(None, {**PRUSA3, "machine_uid": machine_uid, "source_materials": PALETTE[:slots]}),
                          machine_uid)


PRUSA3_NO_CONFIGURATION = "PrusaSlicer 3: no native configuration for selected machine/nozzle"
PRUSA3_OUTCOMES = {
    "machine_uid": PRUSA3_NO_CONFIGURATION,
    "nozzle_uid": PRUSA3_NO_CONFIGURATION,
    "build_plate_uid": "build_plate_uid is not offered by this native configuration",
    "hardware_mode": "PrusaSlicer 3: Prusa 3 requires preserved native hardware",
    "filament_slot_mode": "PrusaSlicer 3: Prusa 3 preserves native hardware slot capacity; slot compaction is not "
                          "supported",
    "material_mode": "PrusaSlicer 3: Prusa 3 requires preserve_template material mode",
    "material_uids": "target has no exact native material binding for '{cut}'",
    "native_filament_profile_names": "PrusaSlicer 3: material preset differs from native configuration; export the "
                                     "selected native material config",
    "native_print_profile_name": "PrusaSlicer 3: process preset differs from native configuration; select it in "
                                 "PrusaSlicer and export with --save",
    "filament_source_slots": "PrusaSlicer 3: source slot mapping must match requested material count",
    "process field": "PrusaSlicer 3: unsupported process override '{cut}' [sdk_not_supported]",
    "process value": "PrusaSlicer 3: process field 'layer_height': PrusaSlicer 3: expected finite numeric value",
    "palette type": "PrusaSlicer 3: no native preset loads the material of slot 0: requested '{cut}'; this machine "
                    "loads PLA, PETG, ASA, ABS, FLEX; choose a loaded preset with native_filament_profile_name or a "
                    "native slot with filament_source_slots",
    "palette colour": "PrusaSlicer 3: material colour must be #RRGGBB",
    "palette name": COMPOSES,
    "merge source": "PrusaSlicer 3: merge_sources cannot be combined with source_materials; give each merged slot's "
                    "identity in merge_sources",
}


@pytest.mark.parametrize("poison", POISONS)
def test_a_huge_prusaslicer_3_request_value_composes_or_is_quoted_in_part(poison):
    request = POISONS[poison](PRUSA3)
    outcome = PRUSA3_OUTCOMES[poison]
    if isinstance(outcome, Composes):
        check_prusa3_composed(compose(None, request), PRUSA3["machine_uid"])
        return
    with pytest.raises(ValueError) as refusal:
        compose(None, request)
    assert len(str(refusal.value)) <= LONGEST_MESSAGE
    assert str(refusal.value) == outcome.format(cut=CUT)


def with_colour_types(project):
    """A newer save's per-slot colour keys: several colours per slot and the kind of colour."""
    return {**project, "filament_multi_colour": ["#FF0000 #00FF00"] * SOURCE_SLOTS,
            "filament_colour_type": ["1"] * SOURCE_SLOTS}


def with_two_variants(project):
    """A two-nozzle-variant save: the variant list and material values hold two entries per slot, and
    the slot index, where the target keeps one, names each entry's slot."""
    variants = {"filament_extruder_variant": ["Direct Drive Standard", "Direct Drive High Flow"] * SOURCE_SLOTS,
                "nozzle_temperature": [str(200 + k) for k in range(2 * SOURCE_SLOTS)]}
    if "filament_self_index" in project:
        variants["filament_self_index"] = [str(1 + k // 2) for k in range(2 * SOURCE_SLOTS)]
    return {**project, **variants}


def with_two_indexed_variants(project):
    """Two variants per slot as every save that holds them has them: the slot index names each entry's
    slot, and material values that no preset writes hold one entry per variant too."""
    return {**with_two_variants(project), "filament_self_index": [str(1 + k // 2) for k in range(2 * SOURCE_SLOTS)],
            "filament_flow_ratio": [f"0.9{k}" for k in range(2 * SOURCE_SLOTS)]}


SHAPES = {"colour types": with_colour_types, "two variants": with_two_variants,
          "two indexed variants": with_two_indexed_variants}
FIXED_WIDTHS = {"flush_volumes_vector", "flush_volumes_matrix"}


def slot_widths(target, source, composed, slots):
    """For each width a per-slot array had in the source, the widths such arrays have in the output; the
    flush vector and matrix, whose widths are their own, are left out."""
    keys = {key for rule in array_rules(target) if rule["selection"] not in ("matrix", "group") for key in rule["keys"]}
    widths = {}
    for key, values in source.items():
        if (key in keys or key.startswith("filament_")) and key not in FIXED_WIDTHS and isinstance(values, list) \
                and values \
                and len(values) % SOURCE_SLOTS == 0 and isinstance(composed.get(key), list):
            widths.setdefault(len(values) // SOURCE_SLOTS, {}).setdefault(len(composed[key]) / slots, []).append(key)
    return widths


# The native presets write one value per slot, and only the slot index tells which entries are a slot's
# first variant: those roads take variants as saved, with the index.
WIDTH_ROWS = [(slicer_id, road, shape) for slicer_id in sorted(TARGET_FILES)
              for road in ROADS if road.startswith(("explicit", "auto")) for shape in SHAPES
              if not ("native" in road and shape == "two variants")]


@pytest.mark.parametrize("slicer_id, road, shape", WIDTH_ROWS)
def test_per_slot_arrays_of_one_width_keep_one_width(slicer_id, road, shape):
    target, base, source = saved_project(slicer_id)
    source = SHAPES[shape](source)
    composed = compose(*ROADS[road][0](base, source))["project_settings"]
    widths = slot_widths(target, source, composed, len(composed["filament_settings_id"]))
    assert all(len(out) == 1 and all(w == int(w) for w in out) for out in widths.values()), widths


STANDARD, HIGH_FLOW = "Direct Drive Standard", "Direct Drive High Flow"


# A road that writes one extruder variant per slot keeps each slot's first variant in every per-variant
# array; a road that keeps the source's slots and variants keeps them all.
@pytest.mark.parametrize("slicer_id, road, variants, temperatures", [
    ("OrcaSlicer", "explicit, compact", [STANDARD] * 2, ["200", "202"]),
    ("OrcaSlicer", "explicit, preserving", [STANDARD, HIGH_FLOW] * 4, [str(200 + k) for k in range(8)]),
    ("FlashStudio", "explicit, compact", [STANDARD] * 2, ["200", "202"]),
    ("FlashStudio", "explicit, preserving", [STANDARD] * 4, ["200", "202", "204", "206"]),
    ("OrcaSlicer", "auto", [STANDARD] * 2, None),
    ("OrcaSlicer", "explicit, bound native, compact", [STANDARD] * 2, ["220"] * 2),
    ("OrcaSlicer", "explicit, bound native, preserving", [STANDARD] * 4, ["220"] * 4),
    ("FlashStudio", "explicit, bound native, compact", [STANDARD] * 2, ["210"] * 2),
    ("FlashStudio", "auto", [STANDARD] * 2, None),
])
def test_a_slot_reduced_to_one_variant_keeps_its_first_variant_values(slicer_id, road, variants, temperatures):
    _, base, source = saved_project(slicer_id)
    composed = compose(*ROADS[road][0](base, with_two_variants(source)))["project_settings"]
    width = len(variants) // len(composed["filament_settings_id"])
    assert composed["filament_extruder_variant"] == variants
    assert composed["filament_self_index"] == [str(1 + k // width) for k in range(len(variants))]
    assert len(composed["nozzle_temperature"]) == len(variants)
    if temperatures is not None:
        assert composed["nozzle_temperature"] == temperatures


# A save without the slot index holds two entries per slot in its per-extruder arrays: a compacted
# OrcaSlicer project keeps each slot's first.
@pytest.mark.parametrize("key", ["filament_extruder_variant", "long_retractions_when_ec", "retraction_distances_when_ec",
                                 "volumetric_speed_coefficients"])
@pytest.mark.parametrize("road, kept", [("explicit, compact", ["0", "2"]), ("explicit, compact, 1 slot", ["0"])])
def test_a_save_without_slot_index_keeps_each_slots_first_extruder_entry(road, kept, key):
    _, base, source = saved_project("OrcaSlicer")
    source = {name: value for name, value in source.items() if name != "filament_self_index"}
    source[key] = [str(k) for k in range(2 * SOURCE_SLOTS)]
    composed = compose(*ROADS[road][0](base, source))["project_settings"]
    assert composed[key] == kept


@pytest.mark.parametrize("slicer_id", sorted(TARGET_FILES))
def test_a_bound_compact_palette_longer_than_the_source_grows_the_flush_matrix(slicer_id):
    target, base, source = saved_project(slicer_id)
    # Distinct purge volumes between the saved slots, to see them kept.
    source = {**source, "flush_volumes_matrix": ["0" if i == j else str(100 + 10 * i + j)
                                                 for i in range(SOURCE_SLOTS) for j in range(SOURCE_SLOTS)]}
    composed = compose(*ROADS["explicit, bound, compact, 5 slots"][0](base, source))["project_settings"]
    matrix, vector = composed["flush_volumes_matrix"], composed["flush_volumes_vector"]
    assert len(matrix) == 25 and len(vector) == 10
    for i in range(5):
        for j in range(5):
            if i == j:
                expected = "0"
            elif i < SOURCE_SLOTS and j < SOURCE_SLOTS:
                expected = str(100 + 10 * i + j)
            else:  # the added slot's purge, as the flush defaults build it from the vector
                expected = json.dumps(float(vector[2 * i]) + float(vector[2 * j + 1]))
            assert matrix[5 * i + j] == expected, (i, j)
