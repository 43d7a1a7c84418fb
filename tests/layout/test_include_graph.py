"""The layering of src/: no two rooms include each other, and no room includes another's internal header."""
import subprocess
import sys
from pathlib import Path

import pytest

SCRIPT = Path(__file__).resolve().parents[2] / "scripts" / "include_graph.py"


def include_graph(*arguments):
    run = subprocess.run([sys.executable, str(SCRIPT), *map(str, arguments)], capture_output=True, text=True)
    return run.returncode, run.stdout.splitlines()


def test_the_source_tree_keeps_its_layering():
    code, lines = include_graph()
    assert [line for line in lines if "internal to" in line or "include each other" in line] == []
    assert code == 0


def crafted_tree(root, files):
    for name, includes in files.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text("".join(f'#include "{header}"\n' for header in includes))
    return root


@pytest.mark.parametrize("files, code, last_lines", [
    ({"targets/a.cpp": ["common/json_parse.hpp", "targets/own.hpp"], "common/json_parse.cpp": ["common/own.hpp"]}, 0,
     ["targets            -> common                1", "1 include lines between 1 folder pairs"]),
    ({"targets/a.cpp": ["common/own.hpp"], "common/own.hpp": []}, 1,
     ["1 include lines between 1 folder pairs", "targets/a.cpp includes common/own.hpp, internal to common"]),
    ({"metadata/a.hpp": ["slots/detail/rows.hpp", "prusa3/prusa3.hpp"], "slots/detail/rows.hpp": [],
      "prusa3/prusa3.hpp": []}, 1,
     ["2 include lines between 2 folder pairs", "metadata/a.hpp includes slots/detail/rows.hpp, internal to slots"]),
    ({"metadata/a.cpp": ["newroom/b.hpp"], "newroom/b.hpp": []}, 1,
     ["1 include lines between 1 folder pairs", "metadata/a.cpp includes newroom/b.hpp, internal to newroom"]),
    ({"metadata/a.cpp": ["targets/targets.hpp"], "targets/b.cpp": ["slots/slots.hpp"],
      "slots/c.cpp": ["metadata/metadata.hpp"]}, 1,
     ["3 include lines between 3 folder pairs", "folders that include each other: metadata, slots, targets"]),
    # A quoted library header is no room of the tree.
    ({"metadata/a.cpp": ["nlohmann/json.hpp"]}, 0, ["0 include lines between 0 folder pairs"]),
])
def test_refuses_cycles_and_internal_headers(tmp_path, files, code, last_lines):
    got_code, lines = include_graph(crafted_tree(tmp_path / "src", files))
    assert lines[-len(last_lines):] == last_lines
    assert got_code == code
