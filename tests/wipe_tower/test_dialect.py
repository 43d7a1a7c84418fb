import pytest

from .conftest import DIALECT, patch_error, run_patch

SIX_DISTINCT = "wipe tower dialect requires six distinct nonempty field names"
WALL_SHAPE = "wipe tower wall_type requires a key and nonempty values mapping"
RIB = {"key": "wall_type", "values": {"rib": "2"}}


def dialect_with(**changes):
    dialect = dict(DIALECT, **changes)
    return {key: value for key, value in dialect.items() if value is not ...}


@pytest.mark.parametrize("dialect, message", [
    ([], "wipe tower dialect must be an object"),
    ('"enabled"', "wipe tower dialect must be an object"),
    ("3", "wipe tower dialect must be an object"),
    ("null", "wipe tower dialect must be an object"),
    (dialect_with(project_format="bambu"), "unknown wipe tower dialect field: project_format"),
    (dialect_with(zz=1, a=1), "unknown wipe tower dialect field: a"),
    (dialect_with(x_key=..., rotation_key=...), "missing wipe tower dialect field: x_key"),
    (dialect_with(x_key=None), "wipe tower dialect field x_key must be text"),
    (dialect_with(width_key=5), "wipe tower dialect field width_key must be text"),
    (dialect_with(x_key=""), SIX_DISTINCT),
    (dialect_with(x_key="wipe_tower_y"), SIX_DISTINCT),
    (dialect_with(record_process_differences=None), "wipe tower dialect record_process_differences must be boolean"),
    (dialect_with(record_process_differences=1), "wipe tower dialect record_process_differences must be boolean"),
    (dialect_with(wall_type=None), WALL_SHAPE),
    (dialect_with(wall_type={"key": "w", "values": {}}), WALL_SHAPE),
    (dialect_with(wall_type={"key": "w", "values": ["rib"]}), WALL_SHAPE),
    (dialect_with(wall_type={"values": {"rib": "2"}, "source": "x"}), WALL_SHAPE),
    (dialect_with(wall_type={"key": "w", "values": {"rib": "2"}, "note": "x"}), WALL_SHAPE),
    (dialect_with(wall_type={"key": "w", "values": {"rib": "2"}, "source_url": "u", "note": "x"}), WALL_SHAPE),
    (dialect_with(wall_type={"key": 7, "values": {"rib": "2"}}), "wipe tower dialect field wall_type.key must be text"),
    (dialect_with(wall_type={"key": "w", "values": {"rib": "2"}, "source_url": ""}), SIX_DISTINCT),
    (dialect_with(wall_type={"key": "w", "values": {"rib": "2"}, "source_url": None}),
     "wipe tower dialect field wall_type.source_url must be text"),
    (dialect_with(wall_type={"key": "enable_prime_tower", "values": {"rib": "2"}}),
     "wipe tower wall_type key must differ from the other dialect fields"),
    (dialect_with(wall_type={"key": "w", "values": {"zigzag": "3", "rib": "2"}}), "unknown wipe tower wall type: zigzag"),
    (dialect_with(wall_type={"key": "w", "values": {"rib": ""}}), SIX_DISTINCT),
    (dialect_with(wall_type={"key": "w", "values": {"rib": 2}}), "wipe tower dialect field wall_type.values must be text"),
])
def test_refused_dialects(dialect, message):
    assert patch_error({}, {}, dialect) == message


@pytest.mark.parametrize("dialect", [
    DIALECT,
    dialect_with(record_process_differences=True),
    dialect_with(wall_type=RIB),
    dialect_with(wall_type=dict(RIB, source_url="https://example.invalid/walls")),
])
def test_accepted_dialects(dialect):
    assert run_patch({"k": "v"}, {}, dialect) == {"k": "v"}


@pytest.mark.parametrize("dialect, wall_type, written", [
    (dialect_with(wall_type={"key": "wall_type", "values": {"rib": "2", "rectangle": "1"}}), "rectangle", "1"),
    (dialect_with(wall_type=dict(RIB, source_url="u")), "rib", "2"),
])
def test_wall_type_written_through_its_mapping(dialect, wall_type, written):
    project = {"different_settings_to_system": ["layer_height"]}
    assert run_patch(project, {"wall_type": wall_type}, dialect) == {
        "different_settings_to_system": ["layer_height;wall_type"],
        "wall_type": written,
    }


@pytest.mark.parametrize("dialect", [DIALECT, dialect_with(wall_type={"key": "w", "values": {"rectangle": "1"}})])
def test_wall_type_outside_the_mapping_refused(dialect):
    assert patch_error({}, {"wall_type": "rib"}, dialect) == "wipe tower dialect does not support wall_type 'rib'"


def test_prusa3_dialect_hands_the_whole_patch_over_whatever_else_it_holds():
    # Neither the project (an array) nor the unknown dialect member is looked at on this road.
    message = ("PrusaSlicer 3: requires one native FFF config container; "
               "multi-configuration projects are not yet supported")
    assert patch_error([], {"foo": 1}, {"project_format": "prusa3", "zz": 1}) == message
