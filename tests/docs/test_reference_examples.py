"""The examples of docs/reference.md run against the built module, so the reference cannot go stale."""
import re
from pathlib import Path

import pytest

import zorvik_metadata as zm

REFERENCE = Path(__file__).resolve().parents[2] / "docs" / "reference.md"


def sections():
    """The reference's level-two sections: heading -> the python examples under it, in order."""
    found = {}
    for match in re.finditer(r"^## ([^\n]+)\n(.*?)(?=^## |\Z)", REFERENCE.read_text(encoding="utf-8"), re.M | re.S):
        found[match.group(1)] = re.findall(r"^```python\n(.*?)^```$", match.group(2), re.M | re.S)
    return found


SECTIONS = sections()
FUNCTIONS = sorted(name for name, value in vars(zm).items() if callable(value) and not isinstance(value, type))
EXAMPLES = {heading: blocks for heading, blocks in SECTIONS.items() if blocks}


def test_every_function_has_a_section_with_an_example():
    assert len(FUNCTIONS) == 25
    assert sorted(set(EXAMPLES) & set(FUNCTIONS)) == FUNCTIONS
    # Only the conventions and the attributes add examples of their own.
    assert set(EXAMPLES) - set(FUNCTIONS) == {"Conventions", "Module attributes"}


@pytest.mark.parametrize("heading", sorted(EXAMPLES))
def test_examples_run(heading):
    # The blocks of one section run in order in one namespace, as a reader would paste them.
    namespace = {"__name__": "reference_example"}
    for block in EXAMPLES[heading]:
        exec(compile(block, f"{REFERENCE.name}#{heading}", "exec"), namespace)
