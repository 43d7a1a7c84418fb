import json

import pytest
import zorvik_metadata as zm

# The six project keys of a flat-settings slicer.
DIALECT = {
    "enabled_key": "enable_prime_tower",
    "x_key": "wipe_tower_x",
    "y_key": "wipe_tower_y",
    "width_key": "prime_tower_width",
    "rotation_key": "wipe_tower_rotation_angle",
    "process_difference_key": "different_settings_to_system",
}


def as_text(value):
    return value if isinstance(value, str) else json.dumps(value)


def run_patch(project, settings, dialect=None):
    """Patches and returns the parsed project; texts pass unchanged, other values as JSON."""
    dialect = DIALECT if dialect is None else dialect
    return json.loads(zm.patch_wipe_tower(as_text(project), as_text(settings), as_text(dialect)))


def patch_error(project, settings, dialect=None):
    """The ValueError message of a refused patch."""
    dialect = DIALECT if dialect is None else dialect
    with pytest.raises(ValueError) as caught:
        zm.patch_wipe_tower(as_text(project), as_text(settings), as_text(dialect))
    return str(caught.value)


@pytest.fixture
def project():
    """Two plates of coordinates and a process difference list with a second element."""
    return {
        "different_settings_to_system": ["", "machine_key"],
        "wipe_tower_x": ["10", "20"],
        "wipe_tower_y": ["30", "40"],
    }
