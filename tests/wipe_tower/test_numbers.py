import json
import os
import shutil
import subprocess
import sys

import pytest
import zorvik_metadata as zm

from .conftest import DIALECT, patch_error, run_patch

BOM = "\ufeff"
NONNEGATIVE = "wipe tower plate_index must be a nonnegative integer"


@pytest.mark.parametrize("literal, text", [
    ("140.0", "140"),
    ("0.5", "0.5"),
    ("0.30000000000000004", "0.30000000000000004"),
    ("1e-7", "0.0000001"),
    ("1.5e-7", "0.00000015"),
    ("2.5e-5", "0.000025"),
    ("1e21", "1" + "0" * 21),
    # The plain form wins when it is the shorter one, and then holds the exact integer.
    ("1.2345678901234568e20", "123456789012345683968"),
    ("-12.75", "-12.75"),
    ("-1.5e-7", "-0.00000015"),
    ("5e-324", "0." + "0" * 323 + "5"),
    ("0", "0"),
    ("0.0", "0"),
    ("-0", "-0"),
    ("-0.0", "-0"),
    ("-0E+00", "-0"),
    ("-0.000e-0", "-0"),
    ("-1e-400", "-0"),
])
def test_rotation_written_shortest_and_positional(literal, text):
    patched = run_patch({"different_settings_to_system": [""]}, '{"rotation_deg":%s}' % literal)
    assert patched["wipe_tower_rotation_angle"] == text


@pytest.mark.parametrize("literal, text", [("35", "35"), ("1e-7", "0.0000001"), ("1.7976931348623157e308", None)])
def test_width_written_shortest_and_positional(literal, text):
    patched = run_patch({"different_settings_to_system": [""]}, '{"width_mm":%s}' % literal)
    if text is None:  # the largest double: 309 digits, no exponent
        text = "17976931348623157" + "0" * 292
    assert patched["prime_tower_width"] == text


@pytest.mark.parametrize("settings", [
    BOM + '{"rotation_deg":-0}',
    ' \t{"rotation\\u005fdeg" : -0 }',
    '{"positions":[],"rotation_deg":-0.0e0}',
])
def test_negative_zero_seen_in_raw_text(settings):
    assert run_patch({"different_settings_to_system": [""]}, settings)["wipe_tower_rotation_angle"] == "-0"


def test_negative_zero_coordinates_seen_after_bom_and_escaped_keys(project):
    settings = BOM + '{"positions":[{"plate_index":0,"x\\u005fmm":-0,"y_mm":-0.00}]}'
    patched = run_patch(project, settings)
    assert (patched["wipe_tower_x"], patched["wipe_tower_y"]) == (["-0", "20"], ["-0", "40"])


@pytest.mark.parametrize("settings, message", [
    ('{"positions":[{"plate_index":-0,"x_mm":1,"y_mm":2}]}', NONNEGATIVE),
    (BOM + '{"positions":[{"plate_index":-0,"x_mm":1,"y_mm":2}]}', NONNEGATIVE),
    ('{"positions":[{"plate\\u005findex":-0,"x_mm":1,"y_mm":2}]}', NONNEGATIVE),
    # Found inside a member the reader refuses later, and reported before it.
    ('{"extra":{"plate_index":-0}}', NONNEGATIVE),
    ('{"extra":{"plate_index":-0.0e+0}}', NONNEGATIVE),
    ('{"extra":[{"a":"}","b":[1,{"c":null}]},{"plate_index":-0}]}', NONNEGATIVE),
    # Deep nesting is walked without recursion.
    ('{"extra":' + "[" * 500 + '{"plate_index":-0}' + "]" * 500 + "}", NONNEGATIVE),
    ('{"extra":{"plate_index":0}}', "unknown wipe tower settings field: extra"),
    ('{"extra":{"plate_index":"-0"}}', "unknown wipe tower settings field: extra"),
    ('{"extra":{"plate_index":-0.5}}', "unknown wipe tower settings field: extra"),
    ('{"extra":{"plate_index":-0e5}}', "unknown wipe tower settings field: extra"),
    ('{"extra":{"index":-0,"p":"plate_index"}}', "unknown wipe tower settings field: extra"),
])
def test_plate_index_negative_zero_scan(settings, message):
    assert patch_error({"wipe_tower_x": ["1"], "wipe_tower_y": ["2"]}, settings) == message


ACCEPTED_DECIMALS = ["1.", ".5", "-.5", "+1e+2", "007", "-0", "1E5", "1e-400", "0.0"]
REFUSED_DECIMALS = [".", "", "-", "+", "1e", "1e+", " 1", "1 ", "1,5", "0x10", "inf", "nan", "1e400",
                    "+-1", "1.2.3", "1e5.5", "1\u00005", "\u0661"]


def coordinate_project(text):
    return {"wipe_tower_x": [text, "0"], "wipe_tower_y": ["0", "0"]}


@pytest.mark.parametrize("text", ACCEPTED_DECIMALS)
def test_coordinate_texts_accepted_and_kept(text):
    patched = run_patch(coordinate_project(text), '{"positions":[{"plate_index":1,"x_mm":1,"y_mm":2}]}',
                        dict(DIALECT, record_process_differences=False))
    assert patched["wipe_tower_x"] == [text, "1"]


@pytest.mark.parametrize("text", REFUSED_DECIMALS)
def test_coordinate_texts_refused(text):
    assert patch_error(coordinate_project(text), '{"positions":[{"plate_index":1,"x_mm":1,"y_mm":2}]}') == (
        "wipe_tower_x must be an array of finite numeric strings")


LOCALE_PROBE = r"""
import json, locale, sys
sys.path.insert(0, sys.argv[1])
locale.setlocale(locale.LC_ALL, "")
import zorvik_metadata as zm
dialect, texts = sys.argv[2], json.loads(sys.argv[3])
results = {"decimal_point": locale.localeconv()["decimal_point"]}
for text in texts:
    project = {"wipe_tower_x": [text, "0"], "wipe_tower_y": ["0", "0"]}
    try:
        results[text] = zm.patch_wipe_tower(json.dumps(project), sys.argv[4], dialect)
    except ValueError as error:
        results[text] = str(error)
print(json.dumps(results))
"""


@pytest.fixture(scope="module")
def comma_locale_env(tmp_path_factory):
    """Environment for a child process whose locale writes decimals with a comma."""
    env = dict(os.environ, LC_ALL="de_DE.UTF-8")
    probe = [sys.executable, "-c", "import locale; locale.setlocale(locale.LC_ALL, '');"
             "print(locale.localeconv()['decimal_point'])"]
    if subprocess.run(probe, env=env, capture_output=True, text=True).stdout.strip() == ",":
        return env
    if shutil.which("localedef") is None:
        pytest.skip("no comma-decimal locale available")
    locales = tmp_path_factory.mktemp("locales")
    subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8", str(locales / "de_DE.UTF-8")], capture_output=True)
    env["LOCPATH"] = str(locales)
    if subprocess.run(probe, env=env, capture_output=True, text=True).stdout.strip() != ",":
        pytest.skip("no comma-decimal locale available")
    return env


def test_decimal_texts_do_not_follow_the_process_locale(comma_locale_env):
    module_dir = os.path.dirname(zm.__file__)
    dialect = json.dumps(dict(DIALECT, record_process_differences=False))
    texts = ["1.5", "1,5", "-.5", "1e-400"]
    settings = '{"width_mm":1.5,"positions":[{"plate_index":1,"x_mm":2.5,"y_mm":-0.25}]}'
    completed = subprocess.run([sys.executable, "-c", LOCALE_PROBE, module_dir, dialect, json.dumps(texts), settings],
                               env=comma_locale_env, capture_output=True, text=True)
    assert completed.returncode == 0, completed.stderr
    results = json.loads(completed.stdout)
    assert results["decimal_point"] == ","

    def patched(text):
        return json.dumps({"prime_tower_width": "1.5", "wipe_tower_x": [text, "2.5"], "wipe_tower_y": ["0", "-0.25"]},
                          separators=(",", ":"), sort_keys=True)

    assert {text: results[text] for text in texts} == {
        "1.5": patched("1.5"),
        "1,5": "wipe_tower_x must be an array of finite numeric strings",
        "-.5": patched("-.5"),
        "1e-400": patched("1e-400"),
    }
