import pytest

from conftest import layout


@pytest.mark.parametrize("text, points", [
    ("0x0,256x0,256x256,0x256", [[0.0, 0.0], [256.0, 0.0], [256.0, 256.0], [0.0, 256.0]]),
    ("12.5 X -3", [[12.5, -3.0]]),
    ("0 X 0", [[0.0, 0.0]]),
    ("1e2x5", [[100.0, 5.0]]),
    ("1x2x3", [[1.0, 2.0]]),
    ("+.5x-2.", [[0.5, -2.0]]),
    ("10,20", [[10.0, 20.0]]),
    ("10;20 30", [[10.0, 20.0]]),
    (" 7\t,\n8 ", [[7.0, 8.0]]),
    (",10,20", []),
    ("10", []),
    ("10,abc", []),
    ("", []),
])
def test_reads_the_point_forms_slicers_write(text, points):
    assert layout({"printable_area": [text]})["printable_area"] == points


def test_reads_one_point_per_array_element_and_numbers_as_text():
    assert layout({"printable_area": ["0x0", 300, "300x0", None, "300x320"]})["printable_area"] == [
        [0.0, 0.0], [300.0, 0.0], [300.0, 320.0]]
    assert layout({"printable_area": "0x0,1x1,1x0"})["printable_area"] == []


def test_a_coordinate_out_of_range_fails_the_read():
    with pytest.raises(IndexError, match=r"^stod argument out of range$"):
        layout({"printable_area": ["5x1e999"]})
    # The separator form only loses the point.
    assert layout({"printable_area": ["1e999,5"]})["printable_area"] == []


RECT_A = ["0x0", "10x0", "10x10", "0x10"]
RECT_B = ["20x20", "30x20", "30x30", "20x30"]


def square(points):
    return [[float(c) for c in p.split("x")] for p in points]


@pytest.mark.parametrize("area, polygons", [
    (["0x0", "18x0", "18x28", "0x28"], [square(["0x0", "18x0", "18x28", "0x28"])]),
    (RECT_A + RECT_B, [square(RECT_A), square(RECT_B)]),
    ([",".join(RECT_A + RECT_B)], [square(RECT_A + RECT_B)]),
    (RECT_A + RECT_B + ["5x5"], [square(RECT_A + RECT_B + ["5x5"])]),
    (["0x0", "1x1"], []),
    ([], []),
    ("0x0,18x0,18x28,0x28", []),
    # Two collapsed rectangles ahead of a real outline, all in one text.
    (["0x0,0x0,0x0,0x0,5x5,5x5,5x5,5x5,0x0,10x0,10x10,0x10"],
     [square(["0x0"] * 4), square(["5x5"] * 4), square(RECT_A)]),
    # One collapsed rectangle is not enough to split.
    (["0x0,0x0,0x0,0x0,0x0,10x0,10x10,0x10"], [square(["0x0"] * 5 + ["10x0", "10x10", "0x10"])]),
    # A tail without area keeps the outline whole.
    (["0x0,0x0,0x0,0x0,5x5,5x5,5x5,5x5,1x1,2x2,3x3,4x4"],
     [square(["0x0"] * 4 + ["5x5"] * 4 + ["1x1", "2x2", "3x3", "4x4"])]),
    # Each element with commas is its own outline; short ones are dropped.
    (["0x0,10x0,10x10,0x10", "1x1,2x2", "20x20,30x20,30x30"],
     [square(RECT_A), square(["20x20", "30x20", "30x30"])]),
])
def test_splits_excluded_areas_into_polygons(area, polygons):
    assert layout({"bed_exclude_area": area})["bed_exclusions"] == polygons


def test_keeps_extruder_areas_of_three_points_or_more_in_order():
    areas = ["0x0,100x0,100x100,0x100", "5x5,6x6", 7, "1x1,2x1,2x2"]
    assert layout({"extruder_printable_area": areas})["extruder_printable_areas"] == [
        square(["0x0", "100x0", "100x100", "0x100"]), square(["1x1", "2x1", "2x2"])]
    assert layout({"extruder_printable_area": "0x0,1x0,1x1"})["extruder_printable_areas"] == []
