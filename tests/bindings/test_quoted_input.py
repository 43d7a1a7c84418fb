"""A message that quotes outside input quotes at most a few hundred bytes of it, an ellipsis marking the cut."""
import pytest

import zorvik_metadata as zm

HUGE = "x" * 1_000_000
EXCERPT = "x" * 200 + "..."

QUOTING_CALLS = [
    pytest.param(lambda: zm.list_machines(HUGE), ValueError,
                 "unsupported metadata target version: " + EXCERPT + " ", id="slicer id"),
    pytest.param(lambda: zm.list_native_fields("BambuStudio", HUGE), ValueError,
                 "unsupported metadata target version: BambuStudio " + EXCERPT, id="application version"),
    pytest.param(lambda: zm.metadata_target(HUGE), RuntimeError,
                 "unsupported metadata target version: " + EXCERPT + " ", id="metadata target"),
]


@pytest.mark.parametrize("call, error, message", QUOTING_CALLS)
def test_quotes_an_excerpt_of_huge_input(call, error, message):
    with pytest.raises(error) as caught:
        call()
    assert str(caught.value) == message


@pytest.mark.parametrize("slicer_id, quoted", [
    ("x" * 200, "x" * 200),
    ("x" * 201, "x" * 200 + "..."),
    # A cut never splits a character: the two-byte "é" at bytes 199-200 is left out whole.
    ("x" * 199 + "é" + "x", "x" * 199 + "..."),
    ("x" * 198 + "é" + "xx", "x" * 198 + "é" + "..."),
])
def test_cuts_at_two_hundred_bytes_between_characters(slicer_id, quoted):
    with pytest.raises(ValueError) as caught:
        zm.list_machines(slicer_id)
    assert str(caught.value) == "unsupported metadata target version: " + quoted + " "
