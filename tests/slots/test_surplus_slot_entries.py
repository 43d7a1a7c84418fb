"""Saves that hold per-slot structures for more slots than they have: a slicer's default flush block of
4, 5 or 16 slots beside 1, 2 or 4 filaments, with one or two extruder variants per slot. Each road
keeps the entries of the project's own slots, into every target."""
import copy

import pytest

import zorvik_metadata as zm
from saved_projects import TARGET_FILES, saved_project

TARGETS = sorted(TARGET_FILES)
ROADS = ["target_binding", "auto", "preserve_source", "merge"]
# Keys a save with extruder variants holds once per variant of each slot.
VARIANT_KEYS = ["nozzle_temperature", "nozzle_temperature_initial_layer", "filament_flow_ratio",
                "filament_max_volumetric_speed"]
SHAPES = [(slots, block) for slots in (1, 2, 4) for block in (4, 5, 16)]


def block_vector(block):
    """Load and unload volumes that name their place: 100, 101 for the first slot, and so on."""
    return [str(100 + entry) for entry in range(2 * block)]


def block_matrix(block):
    return ["0" if row == column else str(1000 + 100 * row + column) for row in range(block) for column in range(block)]


def top_left(matrix, side, slots):
    return [matrix[row * side + column] for row in range(slots) for column in range(slots)]


def save(slicer_id, slots, block, variants):
    """(request base, project): a saved project of the target's machine with a flush block of `block` slots."""
    _, request, project = saved_project(slicer_id, slots)
    project["flush_volumes_vector"] = block_vector(block)
    project["flush_volumes_matrix"] = block_matrix(block)
    if variants:
        project["filament_self_index"] = [str(slot + 1) for slot in range(slots) for _ in range(2)]
        for key in VARIANT_KEYS:
            project[key] = [value for value in project[key] for _ in range(2)]
    return request, project


def version(slicer_id):
    return next(t["application_version"] for t in zm.list_targets()["targets"] if t["slicer_id"] == slicer_id)


def compose(road, slicer_id, project, request):
    """Composes on one road: the target's own save bound as saved, merged with a one-slot copy, or a
    BambuStudio save carried into the target with its palette, with or without its own settings."""
    if road == "target_binding":
        return zm.compose_project_settings(project, {**request, "material_mode": "preserve_template"})
    if road == "merge":
        other = copy.deepcopy(project)
        colours = project["filament_colour"]
        slots = [{"source_slot_id": k, "slot_name": "s%d" % k, "material_id": "m%d" % k, "preview_color": colour}
                 for k, colour in enumerate(colours)]
        extra = {"source_slot_id": len(colours), "source_slot_index": 0, "slot_name": "x", "material_id": "x",
                 "preview_color": "#AA0000"}
        sources = [{"source_id": "base", "slots": slots},
                   {"source_id": "other", "project_settings": other, "slots": [extra]}]
        return zm.compose_project_settings(
            project, {**request, "material_mode": "preserve_template", "merge_sources": sources})
    palette = [{"name": "s%d" % k, "colour": colour, "material_type": kind}
               for k, (colour, kind) in enumerate(zip(project["filament_colour"], project["filament_type"]))]
    carried = {"slicer_id": slicer_id, "application_version": version(slicer_id), "hardware_mode": "auto",
               "source_materials": palette}
    if road == "preserve_source":
        carried["preserve_source_material_settings"] = True
    return zm.compose_project_settings(project, carried)


def road_save(road, slicer_id, slots, block, variants):
    # The explicit host roads carry a BambuStudio save into every target.
    return save(slicer_id if road in ("target_binding", "merge") else "BambuStudio", slots, block, variants)


CASES = [pytest.param(road, slicer_id, slots, block, variants,
                      id=f"{road}-{slicer_id}-{slots}of{block}-{'variants' if variants else 'plain'}")
         for road in ROADS for slicer_id in TARGETS for slots, block in SHAPES for variants in (False, True)]


@pytest.mark.parametrize("road, slicer_id, slots, block, variants", CASES)
def test_each_road_keeps_the_flush_block_of_the_projects_own_slots(road, slicer_id, slots, block, variants):
    request, project = road_save(road, slicer_id, slots, block, variants)
    result = compose(road, slicer_id, project, request)
    composed = result["project_settings"]
    output = slots + 1 if road == "merge" else slots
    assert len(composed["filament_settings_id"]) == output
    # The merged slot is the first slot of a copy of the save.
    assert composed["flush_volumes_vector"] == block_vector(slots) + (block_vector(1) if road == "merge" else [])
    matrix = composed["flush_volumes_matrix"]
    assert len(matrix) == output * output
    # FlashStudio computes the matrix of a carried palette from the vector.
    if not (road == "auto" and slicer_id == "FlashStudio"):
        assert top_left(matrix, output, slots) == top_left(block_matrix(block), block, slots)
    # Every per-variant array holds one value per slot, or one per variant where the output names variants.
    index = composed.get("filament_self_index", [str(slot + 1) for slot in range(output)])
    assert sorted(set(index), key=int) == [str(slot + 1) for slot in range(output)]
    assert {key: len(composed[key]) for key in VARIANT_KEYS} == {key: len(index) for key in VARIANT_KEYS}
    # The result is the one of a save holding the block of its own slots only.
    own_request, own = road_save(road, slicer_id, slots, slots, variants)
    assert result == compose(road, slicer_id, own, own_request)


def with_entry(values, index, value):
    return values[:index] + [value] + values[index + 1:]


@pytest.mark.parametrize("road", ROADS)
@pytest.mark.parametrize("members, message", [
    ({"flush_volumes_vector": with_entry(block_vector(4), 3, "abc")},
     "project.flush_volumes_vector does not match its declared filament array shape"),
    ({"flush_volumes_matrix": with_entry(block_matrix(4), 5, "")},
     "project.flush_volumes_matrix does not match its declared filament matrix shape"),
    ({"flush_volumes_matrix": with_entry(block_matrix(4), 15, None)},
     "project.flush_volumes_matrix does not match its declared filament matrix shape"),
    ({"filament_flow_ratio": None}, "project.filament_flow_ratio does not match its declared filament array shape"),
    ({"nozzle_temperature": None}, "project.nozzle_temperature does not match its declared filament array shape"),
])
def test_each_road_refuses_a_surplus_it_cannot_read(road, members, message):
    request, project = save("BambuStudio", 1, 4, False)
    with pytest.raises(ValueError, match="^%s$" % message.replace(".", r"\.")):
        compose(road, "BambuStudio", {**project, **members}, request)


@pytest.mark.parametrize("road", ["auto", "preserve_source"])
@pytest.mark.parametrize("vector", [["100", "101", "102"], ["100"] * 5, ["100"] * 7])
def test_the_carried_roads_still_refuse_a_flush_vector_that_is_not_one_or_two_volumes_per_slot(road, vector):
    request, project = save("BambuStudio", 2, 2, False)
    with pytest.raises(ValueError, match=r"^project\.flush_volumes_vector does not match its declared filament "
                                         r"array shape$"):
        compose(road, "SnapmakerOrca", {**project, "flush_volumes_vector": vector}, request)


# Whether the target reads each slot's extruder variants, or its first only.
@pytest.mark.parametrize("road, slicer_id, reads_variants", [
    ("target_binding", "BambuStudio", True), ("preserve_source", "OrcaSlicer", True),
    ("auto", "SnapmakerOrca", False), ("merge", "QIDIStudio", False)])
@pytest.mark.parametrize("self_index, temperatures, kept", [
    (None, ["200", "210"], ["200"]),
    (None, ["200", "210", "220", "230"], ["200"]),
    (["1", "1"], ["200", "201", "210", "211"], ["200", "201"]),
    (["1", "1"], ["200", "201", "210"], ["200", "201"]),
])
def test_a_one_slot_save_keeps_the_first_slots_values(road, slicer_id, reads_variants, self_index, temperatures,
                                                      kept):
    request, project = save(slicer_id if road in ("target_binding", "merge") else "BambuStudio", 1, 1, False)
    project.pop("filament_self_index", None)
    if self_index:
        project["filament_self_index"] = self_index
    # OrcaSlicer keeps a value per extruder in filament arrays: those stay whole.
    project["filament_flow_ratio"] = ["0.95", "0.98"]
    composed = compose(road, slicer_id, {**project, "nozzle_temperature": temperatures}, request)["project_settings"]
    flow = ["0.95", "0.98"]
    if not reads_variants:
        kept = kept[:1]
        # Two variants of the one slot: the target keeps the first.
        flow = flow[:1] if self_index else flow
    # The merged slot is a copy of the first.
    copies = 2 if road == "merge" else 1
    assert (composed["nozzle_temperature"], composed["filament_flow_ratio"]) == (kept * copies, flow * copies)


@pytest.mark.parametrize("road", ROADS)
def test_a_one_slot_save_with_the_default_vector_and_its_own_matrix(road):
    # As BambuStudio 02.04 saves one filament of two variants: a four-slot vector, a one-cell matrix.
    request, project = save("BambuStudio", 1, 1, True)
    project["flush_volumes_vector"] = block_vector(4)
    composed = compose(road, "BambuStudio", project, request)["project_settings"]
    # The merged slot is a copy of the one slot.
    slots = 2 if road == "merge" else 1
    assert composed["flush_volumes_vector"] == ["100", "101"] * slots
    matrix = composed["flush_volumes_matrix"]
    assert (len(matrix), matrix[0], matrix[-1]) == (slots * slots, "0", "0")
