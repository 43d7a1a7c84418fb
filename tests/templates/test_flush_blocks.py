import json

import pytest

import zorvik_metadata as zm

P = "M400 ; Compensate for filament spillage during waiting temperature"
START = "; FLUSH_START"
END = "; FLUSH_END"


def gcode_after(value, registry=None, options="{}"):
    base = json.dumps({"change_filament_gcode": value, "other": P + "\n"})
    result = json.loads(zm.assemble_project_template(base, registry, options))
    assert result["other"] == P + "\n"
    return result["change_filament_gcode"]


@pytest.mark.parametrize("text, expected", [
    (f"G1\n{P}\nM104\n", f"G1\n{START}\n{P}\n{END}\nM104\n"),
    (f"G1\r\n{P}\r\nM104\r\n", f"G1\r\n{START}\r\n{P}\r\n{END}\r\nM104\r\n"),
    (f"G1\r{P}\rM104\r", f"G1\r{START}\n{P}\r{END}\nM104\r"),
    (f"G1\n{P}", f"G1\n{START}\n{P}\n{END}\n"),
    (f"{P}\r", f"{START}\n{P}\r{END}\n"),
    (f"{P}\n\r\n{P}", f"{START}\n{P}\n{END}\n\r\n{START}\n{P}\n{END}\n"),
    (f"  {P}  \n", f"{START}\n  {P}  \n{END}\n"),
    (f"{P}{P}\n", f"{START}\n{P}{P}\n{END}\n"),
])
def test_unmarked_spillage_lines_are_wrapped(text, expected):
    assert gcode_after(text) == expected


@pytest.mark.parametrize("text", [
    f"G1\n{START}\n{P}\n{END}\nM104\n",
    f"G1\r\n{START}\r\n{P}\r\n{END}\r\n",
    f"\t{START} \n{P}\n",
    f"{START}\r{P}\r",
    "G1\ncompensate for filament spillage during waiting temperature\n",
    "Compensate for filament spillage during waiting temperatur",
    "",
])
def test_marked_or_phrase_free_texts_stay_byte_for_byte(text):
    assert gcode_after(text) == text


def test_a_closing_marker_ends_the_block():
    text = f"{START}\n{P}\n {END}\t\n{P}\n; FLUSH_START x\n{P}"
    assert gcode_after(text) == f"{START}\n{P}\n {END}\t\n{START}\n{P}\n{END}\n; FLUSH_START x\n{START}\n{P}\n{END}\n"


@pytest.mark.parametrize("value", [[P + "\n"], None, 5, {"a": P}])
def test_non_text_gcode_is_left_alone(value):
    assert gcode_after(value) == value


def test_every_road_marks_the_result():
    gcode = {"change_filament_gcode": P}
    wrapped = f"{START}\n{P}\n{END}\n"
    none_kind = zm.assemble_project_template("[]", json.dumps(gcode), '{"project_template_kind":"none"}')
    assert json.loads(none_kind)["change_filament_gcode"] == wrapped
    merged = zm.assemble_project_template("{}", json.dumps(gcode), '{"project_template_kind":"compatibility"}')
    assert json.loads(merged)["change_filament_gcode"] == wrapped
    assert zm.assemble_project_template(json.dumps([gcode]), None, "{}") == json.dumps([gcode], separators=(",", ":"))
