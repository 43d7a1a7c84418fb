"""A count that sizes output beyond the input is capped at 256; where the output grows with the input itself
(parts, plate-summary objects, slot mappings) any count composes."""
import json

import pytest

from compose_inputs import compose, content, merged_object, merged_request, part, plain_request, project, \
    source_model_settings
from test_merged_packages import refusal


def summary(colours=1, objects=None):
    inputs = {"bbox_all": [0, 0, 1, 1], "filament_colors": ["#FFF"] * colours, "layer_height": 0.2,
              "nozzle_diameter": 0.4, "bed_type": "b", "name": "n"}
    if objects is not None:
        inputs["objects"] = [{"name": "o", "model_index": 1, "bbox": [0, 0, 1, 1]}] * objects
    return plain_request(component_inputs={"plate_summary": inputs})


def merged_parts(count):
    xml = source_model_settings(part_extruders=[(str(i + 1), "1") for i in range(count)])
    return merged_request([merged_object(parts=[(100 + i, i + 1) for i in range(count)], source_model_settings_xml=xml)])


def plate_summary(description):
    return json.loads(content(description, "plate_summary"))


def same(count):
    return count


@pytest.mark.parametrize("request_of, observed, expected, cap", [
    pytest.param(lambda n: plain_request(parts=[part(3 + i, 0) for i in range(n)]),
                 lambda d: content(d, "model_settings").count("<part id="), same, None, id="parts"),
    pytest.param(merged_parts, lambda d: content(d, "model_settings").count("<part id="), same, None,
                 id="merged parts"),
    pytest.param(lambda n: summary(objects=n), lambda d: len(plate_summary(d)["bbox_objects"]), same, None,
                 id="plate summary objects"),
    # Source slot 1 goes to output slot 2, whatever the number of slots mapped after it.
    pytest.param(lambda n: merged_request([merged_object(source_slot_output_indexes=[1, 0] + [0] * (n - 2))]),
                 lambda d: content(d, "model_settings").count('<metadata key="extruder" value="2"/>'), lambda n: 2,
                 None, id="slot mapping"),
    # One filament id is written per colour: the colours are slots.
    pytest.param(lambda n: summary(colours=n), lambda d: len(plate_summary(d)["filament_ids"]), same,
                 "plate summary.filament_colors must not hold more than 256 colours", id="plate summary colours"),
])
def test_count_limits(request_of, observed, expected, cap):
    assert observed(compose(project(), request_of(256))) == expected(256)
    if cap is None:
        assert observed(compose(project(), request_of(600))) == expected(600)
    else:
        assert refusal(request_of(257)) == cap


@pytest.mark.parametrize("length, message", [
    (4096, None),
    (4097, "request.source_file must not be longer than 4096 bytes"),
])
def test_the_source_file_every_part_repeats_is_at_most_4096_bytes(length, message):
    request = plain_request(source_file="m/" + "a" * (length - 6) + ".stl", parts=[part(3 + i, 0) for i in range(300)])
    if message is None:
        assert content(compose(project(), request), "model_settings").count(request["source_file"]) == 300
    else:
        assert refusal(request) == message
