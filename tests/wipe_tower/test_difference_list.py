import pytest

from .conftest import DIALECT, patch_error, run_patch

REQUIRES_ENTRY = "wipe tower requires the existing process difference-list entry"


@pytest.mark.parametrize("entry, settings, recorded", [
    ("a;;b;a", {"enabled": True}, "a;b;a;enable_prime_tower"),
    ("", {"enabled": False, "width_mm": 35}, "enable_prime_tower;prime_tower_width"),
    (";;", {"enabled": True}, "enable_prime_tower"),
    ("enable_prime_tower;z", {"enabled": True}, "enable_prime_tower;z"),
    # New keys follow in byte order: upper-case letters before lower-case ones.
    ("z", {"enabled": True, "width_mm": 35, "rotation_deg": 90}, "z;enable_prime_tower;prime_tower_width;wipe_tower_rotation_angle"),
])
def test_changed_keys_appended_to_element_zero(entry, settings, recorded):
    patched = run_patch({"different_settings_to_system": [entry, "keep;;me"]}, settings)
    assert patched["different_settings_to_system"] == [recorded, "keep;;me"]


def test_keys_recorded_in_byte_order():
    dialect = dict(DIALECT, enabled_key="enable", width_key="Width", rotation_key="\u00e9rotation")
    patched = run_patch({"diff": ["b"]}, {"enabled": True, "width_mm": 2, "rotation_deg": 1},
                        dict(dialect, process_difference_key="diff"))
    assert patched["diff"] == ["b;Width;enable;\u00e9rotation"]


def test_values_written_as_texts():
    patched = run_patch({"different_settings_to_system": [""]}, {"enabled": True, "width_mm": 35, "rotation_deg": -12.75})
    assert patched == {
        "different_settings_to_system": ["enable_prime_tower;prime_tower_width;wipe_tower_rotation_angle"],
        "enable_prime_tower": "1",
        "prime_tower_width": "35",
        "wipe_tower_rotation_angle": "-12.75",
    }


@pytest.mark.parametrize("project", [{}, {"different_settings_to_system": 5}])
def test_unrecorded_dialect_needs_no_list(project):
    patched = run_patch(project, {"enabled": False}, dict(DIALECT, record_process_differences=False))
    assert patched == dict(project, enable_prime_tower="0")


@pytest.mark.parametrize("entry, message", [
    (None, REQUIRES_ENTRY),
    ("a;b", REQUIRES_ENTRY),
    ([], "wipe tower process difference-list entry is missing"),
    ([7], "wipe tower process difference-list entry must be text"),
    ([None, "a"], "wipe tower process difference-list entry must be text"),
])
def test_refused_difference_lists(entry, message):
    project = {} if entry is None else {"different_settings_to_system": entry}
    assert patch_error(project, {"enabled": True}) == message
