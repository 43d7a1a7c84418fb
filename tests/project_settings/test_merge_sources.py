"""Several saved projects merged into one palette through compose_project_settings."""
import copy

import pytest

import zorvik_metadata as zm

from saved_projects import TARGET_FILES, array_rules, saved_project

OTHER_COLOURS = ["#AA0000", "#00AA00", "#0000AA", "#AAAAAA"]
LONG_ID = "x" * 1_000_000


def slot(slot_id, index, colour, name=None):
    mapping = {"source_slot_id": slot_id, "slot_name": name or "slot %d" % slot_id,
               "material_id": "m%d" % slot_id, "preview_color": colour}
    if index is not None:
        mapping["source_slot_index"] = index
    return mapping


def two_sources(slicer_id):
    """The base project's four slots as ids 0-3, then slots 0 and 2 of a second project as ids 4 and 5."""
    target, request, base = saved_project(slicer_id)
    _, _, other = saved_project(slicer_id)
    other["filament_colour"] = list(OTHER_COLOURS)
    other["nozzle_temperature"] = [str(230 + k) for k in range(len(other["nozzle_temperature"]))]
    sources = [
        {"source_id": "base", "slots": [slot(k, None, base["filament_colour"][k]) for k in range(4)]},
        {"source_id": "other", "project_settings": other,
         "slots": [slot(4, 0, "#AA0000"), slot(5, 2, "#0000AA")]},
    ]
    request = {**request, "material_mode": "preserve_template", "merge_sources": sources}
    return target, request, base, other


def per_slot_keys(target, project):
    """(key, width) of every per-slot array rule of the target that the project holds."""
    for rule in array_rules(target):
        if rule.get("merged_only") or rule["selection"] == "matrix":
            continue
        for key in rule["keys"]:
            if key in project and isinstance(project[key], list) and len(project[key]) % 4 == 0:
                yield key, len(project[key]) // 4


@pytest.mark.parametrize("slicer_id", sorted(TARGET_FILES))
def test_merges_two_saved_projects(slicer_id):
    target, request, base, other = two_sources(slicer_id)
    before = copy.deepcopy(request)
    result = zm.compose_project_settings(base, request)
    assert request == before
    project = result["project_settings"]
    assert result["merged_slots"] == [
        {"material_id": "m%d" % k, "preview_color": colour, "slot_id": k, "slot_name": "slot %d" % k}
        for k, colour in enumerate(base["filament_colour"][:4] + ["#AA0000", "#0000AA"])]
    assert result["source_slot_mappings"] == [
        {"slots": [{"output_slot_id": k, "output_slot_index": k, "source_slot_id": k, "source_slot_index": k}
                   for k in range(4)], "source_id": "base"},
        {"slots": [{"output_slot_id": 4, "output_slot_index": 4, "source_slot_id": 4, "source_slot_index": 0},
                   {"output_slot_id": 5, "output_slot_index": 5, "source_slot_id": 5, "source_slot_index": 2}],
         "source_id": "other"}]
    origins = [(base, 0), (base, 1), (base, 2), (base, 3), (other, 0), (other, 2)]
    for key, width in per_slot_keys(target, base):
        if key in ("filament_colour", "filament_self_index"):
            continue
        expected = [value for source, k in origins for value in source[key][k * width:(k + 1) * width]]
        assert project[key] == expected, key
    assert project["filament_colour"] == [m["preview_color"] for m in result["merged_slots"]]
    if "filament_self_index" in base:
        width = len(base["filament_self_index"]) // 4
        assert project["filament_self_index"] == [str(k + 1) for k in range(6) for _ in range(width)]
    # Slot pairs inside one source keep that source's volumes; pairs across sources take the defaults.
    matrix = project["flush_volumes_matrix"]
    blocks = len(matrix) // 36
    assert len(matrix) == 36 * blocks and blocks >= 1
    assert [matrix[r * 6 + c] for r in range(4) for c in range(4)] == [base["flush_volumes_matrix"][r * 4 + c]
                                                                        for r in range(4) for c in range(4)]
    assert matrix[4 * 6 + 5] == other["flush_volumes_matrix"][0 * 4 + 2]
    assert len(project["flush_volumes_vector"]) == 12
    differences = project["different_settings_to_system"]
    assert differences == [base["different_settings_to_system"][0], *base["different_settings_to_system"][1:5],
                           other["different_settings_to_system"][1], other["different_settings_to_system"][3],
                           base["different_settings_to_system"][-1]]


def test_merges_eight_sources_of_different_slot_counts():
    target, request, base = saved_project("BambuStudio")
    sources = [{"source_id": "s0", "slots": [slot(0, 0, base["filament_colour"][0])]}]
    next_id = 1
    for number in range(1, 8):
        slots = 1 + number % 4
        _, _, project = saved_project("BambuStudio", slots=slots)
        project["filament_colour"] = ["#%02X%02X%02X" % (number, k, 0) for k in range(slots)]
        mappings = [slot(next_id + k, k, project["filament_colour"][k]) for k in range(slots)]
        sources.append({"source_id": "s%d" % number, "project_settings": project, "slots": mappings})
        next_id += slots
    result = zm.compose_project_settings(base, {**request, "material_mode": "preserve_template",
                                                "merge_sources": sources})
    project = result["project_settings"]
    assert [m["slot_id"] for m in result["merged_slots"]] == list(range(next_id))
    assert len(project["filament_settings_id"]) == next_id
    assert len(project["flush_volumes_matrix"]) % (next_id * next_id) == 0
    assert len(project["different_settings_to_system"]) == next_id + 2


def merge_request(slicer_id="BambuStudio", sources=None, **members):
    target, request, base, other = two_sources(slicer_id)
    if sources is not None:
        request["merge_sources"] = sources(base, other)
    request.update(members)
    return base, request


BAD_MERGES = [
    (lambda b, o: {}, "request.merge_sources must be a non-empty array"),
    (lambda b, o: {"a": {"source_id": "a", "project_settings": 5, "slots": []}},
     "request.merge_sources must be a non-empty array"),
    (lambda b, o: [], "request.merge_sources must be a non-empty array"),
    (lambda b, o: [[]], "request.merge_sources[0] must be an object"),
    (lambda b, o: [{"source_id": "a", "project_settings": b, "slots": [slot(0, 0, "#F2F2F2")]}],
     "request.merge_sources[0] must use the base project argument"),
    (lambda b, o: [{"source_id": "a", "slots": [slot(0, 0, "#F2F2F2")]}, {"source_id": "b", "slots": []}],
     "request.merge_sources[1] must include project_settings"),
    (lambda b, o: [{"slots": [slot(0, 0, "#F2F2F2")]}],
     "request.merge_sources[0] is missing required field 'source_id'"),
    (lambda b, o: [{"source_id": "a", "slots": [slot(0, 0, "#F2F2F2")]},
                   {"source_id": "a", "project_settings": o, "slots": [slot(1, 0, "#AA0000")]}],
     "request.merge_sources contains duplicate source_id 'a'"),
    # A source id is quoted as an excerpt, however long the caller made it.
    (lambda b, o: [{"source_id": LONG_ID, "slots": [slot(0, 0, "#F2F2F2")]},
                   {"source_id": LONG_ID, "project_settings": o, "slots": [slot(1, 0, "#AA0000")]}],
     "request.merge_sources contains duplicate source_id '" + "x" * 200 + "...'"),
    (lambda b, o: [{"source_id": LONG_ID, "slots": [slot(0, 0, "#F2F2F2")]},
                   {"source_id": "b", "project_settings": o, "slots": [slot(0, 1, "#F2F2F2")]}],
     "merged source conflict for activate_air_filtration at global slot 0 between " + "x" * 200 + "... and b"),
    (lambda b, o: [{"source_id": "a", "slots": []}], "request.merge_sources[0].slots must be a non-empty array"),
    (lambda b, o: [{"source_id": "a", "slots": ["x"]}], "request.merge_sources[0].slots[0] must be an object"),
    (lambda b, o: [{"source_id": "a", "slots": [{**slot(0, 0, "#F2F2F2"), "source_slot_id": -1}]}],
     "request.merge_sources[0].slots[0].source_slot_id must be a non-negative integer"),
    (lambda b, o: [{"source_id": "a", "slots": [{**slot(0, 0, "#F2F2F2"), "source_slot_id": 1.0}]}],
     "request.merge_sources[0].slots[0].source_slot_id must be a non-negative integer"),
    (lambda b, o: [{"source_id": "a", "slots": [slot(0, 4, "#F2F2F2")]}],
     "request.merge_sources[0].slots[0] source slot index is outside the project arrays"),
    (lambda b, o: [{"source_id": "a", "slots": [{**slot(0, 0, "#F2F2F2"), "material_id": ""}]}],
     "request.merge_sources[0].slots[0].material_id must be non-empty text"),
    (lambda b, o: [{"source_id": "a", "slots": [slot(0, 0, "#F2F2F2"), slot(1, 0, "#F2F2F2")]}],
     "request.merge_sources[0] contains a duplicate source or output slot mapping"),
    (lambda b, o: [{"source_id": "a", "slots": [slot(0, 0, "#F2F2F2")]},
                   {"source_id": "b", "project_settings": o, "slots": [slot(0, 0, "#AA0000")]}],
     "merged output slot 0 has conflicting material_id or color in source b"),
    (lambda b, o: [{"source_id": "a", "slots": [slot(0, 0, "#F2F2F2")]},
                   {"source_id": "b", "project_settings": {**o, "printer_model": "Other"}, "slots": [slot(1, 0, "#AA0000")]}],
     "source project machine model does not match the exact target machine"),
    (lambda b, o: [{"source_id": "a", "slots": [slot(0, 0, "#F2F2F2")]},
                   {"source_id": "b", "project_settings": o, "slots": [slot(0, 1, "#F2F2F2")]}],
     "merged source conflict for activate_air_filtration at global slot 0 between a and b"),
    (lambda b, o: [{"source_id": "a", "slots": [slot(k, None, "#%06X" % k) for k in range(3)] +
                    [slot(300, 3, "#000300")]},
                   *({"source_id": "s%d" % n, "project_settings": o,
                      "slots": [slot(1000 + 4 * n + k, k, "#%06X" % (1000 + 4 * n + k)) for k in range(4)]}
                     for n in range(64))],
     "request.merge_sources must not hold more than 256 output slots"),
    # The cap holds at the first source past it, before later sources are read.
    (lambda b, o: [{"source_id": "a", "slots": [slot(k, k, "#%06X" % k) for k in range(4)]},
                   *({"source_id": "s%d" % n, "project_settings": o,
                      "slots": [slot(4 + 4 * n + k, k, "#%06X" % (4 + 4 * n + k)) for k in range(4)]}
                     for n in range(64)), "not a source"],
     "request.merge_sources must not hold more than 256 output slots"),
]


@pytest.mark.parametrize("sources, message", BAD_MERGES)
def test_refuses_bad_merges(sources, message):
    base, request = merge_request(sources=sources)
    before = copy.deepcopy(request)
    with pytest.raises(ValueError) as error:
        zm.compose_project_settings(base, request)
    assert str(error.value) == message
    assert request == before


def test_quotes_an_excerpt_of_a_huge_merged_key():
    base, request = merge_request()
    key = "filament_" + "x" * 1_000_000
    base[key] = ["1"] * 4
    request["merge_sources"] = [{"source_id": "a", "slots": [slot(0, 0, "#F2F2F2")]},
                                {"source_id": "b", "project_settings": {**base, key: ["2"] * 4},
                                 "slots": [slot(0, 0, "#F2F2F2")]}]
    with pytest.raises(ValueError) as error:
        zm.compose_project_settings(base, request)
    assert str(error.value) == "merged source conflict for filament_" + "x" * 191 + "... at global slot 0 between a and b"


def test_one_and_two_variant_sources_do_not_merge():
    base, request = merge_request()
    other = request["merge_sources"][1]["project_settings"]
    other["nozzle_temperature"] = [value for value in other["nozzle_temperature"] for _ in range(2)]
    with pytest.raises(ValueError, match="^merged source slot field nozzle_temperature has different variant "
                                         "counts$"):
        zm.compose_project_settings(base, request)


def test_a_slot_that_no_source_holds_takes_the_transition_defaults():
    base, request = merge_request()
    del request["merge_sources"][1]["project_settings"]["flush_volumes_vector"]
    project = zm.compose_project_settings(base, request)["project_settings"]
    assert project["flush_volumes_vector"][:8] == base["flush_volumes_vector"][:8]
    assert len(project["flush_volumes_vector"]) == 12


def test_merged_matrices_hold_at_most_256_variants():
    base, request = merge_request()
    base["flush_volumes_matrix"] = ["0"] * (16 * 257)
    with pytest.raises(ValueError, match="^merged matrix field flush_volumes_matrix must not hold more than 256 "
                                         "variants$"):
        zm.compose_project_settings(base, request)


PALETTE = [{"name": "PLA Basic", "colour": "#F2F2F2", "material_type": "PLA"},
           {"name": "PETG HF", "colour": "#1F4E9C", "material_type": "PETG"},
           {"name": "PLA Basic", "colour": "#C12E1F", "material_type": "PLA"}]


def completion_request(slicer_id):
    """A saved project's slots 0 and 1 cover the first two of a three-slot palette."""
    target, request, project = saved_project(slicer_id)
    # BambuStudio 02.06 saves carry AMS drying values per slot; no built-in preset does.
    project["filament_dev_ams_drying_time"] = ["12", "8", "10", "6"]
    request = {**request, "material_mode": "preserve_template", "source_materials": PALETTE,
               "merge_sources": [{"source_id": "base", "slots": [slot(0, 0, "#F2F2F2"), slot(1, 1, "#1F4E9C")]}]}
    return project, request


@pytest.mark.parametrize("slicer_id", sorted(TARGET_FILES))
def test_completes_the_palette_of_a_saved_project_from_the_built_in_presets(slicer_id):
    project, request = completion_request(slicer_id)
    result = zm.compose_project_settings(project, request)
    composed = result["project_settings"]
    assert result["source_slot_mappings"][1] == {"source_id": "native-material-defaults", "slots": [
        {"output_slot_id": 2, "output_slot_index": 2, "source_slot_id": 2, "source_slot_index": 0}]}
    assert composed["filament_settings_id"][:2] == project["filament_settings_id"][:2]
    assert composed["filament_settings_id"][2] == result["merged_slots"][2]["material_id"]
    # A key the built-in presets lack takes the value of the saved slot of the same material.
    assert composed["filament_dev_ams_drying_time"] == ["12", "8", "12"]
    for key in ("filament_ids", "filament_colour_type"):
        if key in project:
            assert len(composed[key]) == 3 and all(composed[key]), key
    assert len(composed["different_settings_to_system"]) == 5


def test_completes_a_saved_project_of_two_variants_per_slot():
    # BambuStudio 02.06 saves for a printer with a standard and a high-flow nozzle hold two values per slot.
    project, request = completion_request("BambuStudio")
    for key in ("nozzle_temperature", "filament_flow_ratio", "filament_self_index"):
        project[key] = [value for value in project[key] for _ in range(2)]
    project["filament_extruder_variant"] = ["Direct Drive Standard", "Direct Drive High Flow"] * 4
    composed = zm.compose_project_settings(project, request)["project_settings"]
    assert composed["filament_extruder_variant"] == ["Direct Drive Standard", "Direct Drive High Flow"] * 3
    assert composed["filament_self_index"] == ["1", "1", "2", "2", "3", "3"]
    # The completed slot's own preset value holds for both of its variants.
    assert composed["nozzle_temperature"][:4] == project["nozzle_temperature"][:4]
    assert composed["nozzle_temperature"][4] == composed["nozzle_temperature"][5]


def test_completes_a_saved_project_without_a_difference_list():
    project, request = completion_request("BambuStudio")
    del project["different_settings_to_system"]
    composed = zm.compose_project_settings(project, request)["project_settings"]
    assert len(composed["filament_settings_id"]) == 3
    assert "different_settings_to_system" not in composed


def without_machine(project, request):
    for key in ("machine_uid", "nozzle_uid", "build_plate_uid", "material_mode"):
        del request[key]
    request["hardware_mode"] = "preserve_source"


@pytest.mark.parametrize("change, message", [
    (without_machine, "request is missing required field 'machine_uid'"),
    (lambda project, request: project.pop("printer_model"), "missing palette completion hardware differs from source"),
    (lambda project, request: request["merge_sources"][0].pop("source_id"),
     "request.merge_sources[0] is missing required field 'source_id'"),
    (lambda project, request: request["merge_sources"][0]["slots"][1].pop("source_slot_id"),
     "request.merge_sources[0].slots[1] is missing required field 'source_slot_id'"),
    (lambda project, request: request["merge_sources"][0]["slots"][1].update(source_slot_id="1"),
     "request.merge_sources[0].slots[1].source_slot_id must be a non-negative integer"),
    (lambda project, request: request["merge_sources"][0]["slots"][1].update(source_slot_id=3),
     "merged source slot is outside the selected palette"),
])
def test_refuses_a_completion_in_sentences(change, message):
    project, request = completion_request("BambuStudio")
    change(project, request)
    with pytest.raises(ValueError) as error:
        zm.compose_project_settings(project, request)
    assert str(error.value) == message


def shared_slots(change=None):
    """The base's four slots as ids 0-3 and a copy of the base whose slots 0 and 1 supply ids 0 and 1
    again while its slot 2 becomes id 4; `change` alters the copy and the base."""
    _, request, base = saved_project("BambuStudio")
    base["inherits_group"] = ["process", "p0", "p1", "p2", "p3", "machine"]
    base["flush_volumes_matrix"] = [str(100 + cell) for cell in range(16)]
    # One entry stands for every slot of its source.
    base["filament_cost"] = ["7"]
    other = copy.deepcopy(base)
    other["inherits_group"] = ["process", "q0", "q1", "q2", "q3", "machine"]
    # Cells between the shared slots agree; the others are the copy's own.
    other["flush_volumes_matrix"] = [value if cell in (0, 1, 4, 5) else str(500 + cell)
                                     for cell, value in enumerate(base["flush_volumes_matrix"])]
    other["different_settings_to_system"][1] = " nozzle_temperature;filament_flow_ratio;"
    other["different_settings_to_system"][3] = "other_key"
    # A multi-colour entry repeating its slot's own colour follows the merged slot's colour.
    other["filament_multi_colour"][2] = other["filament_colour"][2]
    if change is not None:
        change(other, base)
    colours = base["filament_colour"]
    sources = [{"source_id": "base", "slots": [slot(k, k, colours[k]) for k in range(4)]},
               {"source_id": "other", "project_settings": other,
                "slots": [slot(0, 0, colours[0]), slot(1, 1, colours[1]), slot(4, 2, "#ABCDEF")]}]
    return base, other, {**request, "material_mode": "preserve_template", "merge_sources": sources}


@pytest.mark.parametrize("holds_group", [True, False])
def test_slots_that_several_sources_supply_take_every_structure_from_them(holds_group):
    base, other, request = shared_slots(None if holds_group else lambda other, base: other.pop("inherits_group"))
    # A later source supplying id 4 as well gives its parent only where the earlier one has none.
    third = {**copy.deepcopy(other), "inherits_group": ["process", "r0", "r1", "r2", "r3", "machine"]}
    request["merge_sources"].append({"source_id": "third", "project_settings": third,
                                     "slots": [slot(4, 2, "#ABCDEF")]})
    project = zm.compose_project_settings(base, request)["project_settings"]
    matrix = project["flush_volumes_matrix"]
    # A cell comes from any source mapping both slots: id 0 and id 4 meet only in the copy.
    assert [matrix[0 * 5 + 4], matrix[4 * 5 + 0], matrix[4 * 5 + 1], matrix[4 * 5 + 4]] == ["502", "508", "509", "510"]
    assert [matrix[r * 5 + c] for r in range(4) for c in range(4)] == base["flush_volumes_matrix"]
    assert project["inherits_group"] == ["process", "p0", "p1", "p2", "p3", "q2" if holds_group else "r2", "machine"]
    # Shared slots agree as key sets; the new slot's entry gains the colour its merge changed.
    assert project["different_settings_to_system"] == [
        "layer_height;wall_loops", "filament_flow_ratio;nozzle_temperature", "",
        "filament_max_volumetric_speed;pressure_advance", "", "filament_colour;filament_multi_colour;other_key",
        "printable_height"]
    assert project["filament_multi_colour"] == ["1", "2", "3", "4", "#ABCDEF"]
    assert project["filament_cost"] == ["7"] * 5


def replace(key, value, in_base=False):
    return lambda other, base: (base if in_base else other).update({key: value})


def set_entry(key, index, value):
    return lambda other, base: other[key].__setitem__(index, value)


def two_variants(*projects):
    for project in projects:
        project["nozzle_temperature"] = [value + variant for value in project["nozzle_temperature"]
                                         for variant in ("", ".5")]


@pytest.mark.parametrize("change, message", [
    (set_entry("flush_volumes_matrix", 1, "999"),
     "merged source conflict for flush_volumes_matrix at global slots 0 and 1 between base and other"),
    (replace("flush_volumes_matrix", ["0"] * 32, in_base=True),
     "merged source matrix field flush_volumes_matrix has different variant counts"),
    (replace("flush_volumes_matrix", ["0"] * 32),
     "merge source other.flush_volumes_matrix does not match the target's declared slot shape"),
    (set_entry("nozzle_temperature", 1, "999"),
     "merged source conflict for nozzle_temperature at global slot 1 between base and other"),
    # Two variants per slot: the shared slot 0 agrees in both, slot 1 differs in its second only.
    (lambda other, base: two_variants(other, base) or other["nozzle_temperature"].__setitem__(3, "999"),
     "merged source conflict for nozzle_temperature at global slot 1 between base and other"),
    (replace("nozzle_temperature", "230"), "merge source other.nozzle_temperature must be an array"),
    (replace("nozzle_temperature", ["230"] * 3),
     "merge source other.nozzle_temperature does not match the target's declared slot shape"),
    (lambda other, base: other.pop("nozzle_temperature"),
     "merged source other is missing slot field nozzle_temperature for global slot 0"),
    (lambda other, base: other.pop("filament_self_index"),
     "merged source other is missing slot index field filament_self_index"),
    (replace("filament_self_index", ["1", "1", "2", "2", "3", "3", "4", "4"], in_base=True),
     "merged source slot field filament_self_index has different variant counts"),
    (set_entry("different_settings_to_system", 2, "other_key"),
     "merged source conflict for different_settings_to_system at global slot 1"),
    (set_entry("different_settings_to_system", 0, "layer_height"),
     "merged sources have different process or machine-tail difference entries"),
    (set_entry("different_settings_to_system", 5, ""),
     "merged sources have different process or machine-tail difference entries"),
    (replace("different_settings_to_system", ["a", "b", "c"]),
     "merge source other has a mismatched different_settings_to_system slot count"),
    (replace("different_settings_to_system", [1, 2, 3, 4, 5, 6]),
     "merge source different_settings_to_system must contain text values"),
    (lambda other, base: other.pop("different_settings_to_system"),
     "merged source other is missing slot difference registrations"),
])
def test_refuses_sources_that_disagree_on_a_slot(change, message):
    base, _, request = shared_slots(change)
    with pytest.raises(ValueError) as error:
        zm.compose_project_settings(base, request)
    assert str(error.value) == message


def test_a_base_without_a_difference_list_does_not_merge_one_with_it():
    base, _, request = shared_slots()
    del base["different_settings_to_system"]
    with pytest.raises(ValueError) as error:
        zm.compose_project_settings(base, request)
    assert str(error.value) == "merged source base is missing slot difference registrations"
