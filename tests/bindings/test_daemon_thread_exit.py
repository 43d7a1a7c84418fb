"""A host that exits while daemon threads are inside module calls exits normally: CPython ends such a
thread by unwinding its C++ frames without a thread state, and no Python object may be released then."""
import os
import subprocess
import sys
from pathlib import Path

import pytest

import zorvik_metadata as zm

SCRIPT = r"""
import sys, threading, time
sys.path.insert(0, sys.argv[1])
import zorvik_metadata as zm

LARGE = {"slicer_id": "BambuStudio", "application_version": "02.08.02.61",
         "filler": {str(i): [i, "x" * 20] for i in range(3000)}}
SMALL = {"slicer_id": "BambuStudio", "application_version": "02.08.02.61"}
# The dict overloads, which run Python code (the json module) mid-call, with results and refusals.
CALLS = [
    lambda: zm.list_project_options(LARGE),
    lambda: zm.compose_model_metadata(LARGE, LARGE),
    lambda: zm.compose_project_settings(SMALL),
    lambda: zm.compose_project_settings(None, SMALL),
    lambda: zm.list_project_options({"x": {1, 2}}),
    lambda: zm.list_targets(),
]

def work():
    while True:
        for call in CALLS:
            try:
                call()
            except (ValueError, TypeError):
                pass

for _ in range(8):
    threading.Thread(target=work, daemon=True).start()
time.sleep(0.2)
"""

RUNS = 24


# AddressSanitizer misreads the stack of a thread CPython ends at exit (its own report calls it a possible
# false positive of a custom unwind), so the sanitized run leaves this test to the plain one.
@pytest.mark.skipif("libasan" in os.environ.get("LD_PRELOAD", ""), reason="ASan misreads threads ended at exit")
def test_exits_normally_with_daemon_threads_inside_module_calls(tmp_path):
    script = tmp_path / "daemon_exit.py"
    script.write_text(SCRIPT, encoding="utf-8")
    module_dir = str(Path(zm.__file__).parent)
    outcomes = []
    for batch in range(0, RUNS, 8):
        runs = [subprocess.Popen([sys.executable, str(script), module_dir], stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, text=True) for _ in range(min(8, RUNS - batch))]
        outcomes += [(run.wait(timeout=120), run.stderr.read()) for run in runs]
    assert outcomes == [(0, "")] * RUNS
