"""Runs the module against a crafted `zorvik_metadata_data` tree.

The `crafted_data` fixture links the built extension into a temporary directory, lays out the
files you give beside it as `zorvik_metadata_data/`, and runs a table of calls in one fresh
interpreter that imports the module from there, so missing, broken, duplicated or escaping data files can be
tested through the public functions::

    def test_unreadable_target(crafted_data):
        records = crafted_data(
            {
                "translations/supported-targets.json": {"targets": []},   # JSON value: dumped
                "translations/targets/a.json": "{broken",                 # str: raw text
                "translations/targets/b.json": b"\\xef\\xbb\\xbf{}",         # bytes: raw bytes
                "native_project_sources/": None,                          # trailing /: empty directory
                "../outside.json": {"a": 1},                              # beside the data directory
            },
            [("list_targets",), call("list_machines", "X", application_version="1")],
            symlinks={"translations/targets/c.json": "../../../outside.json"},
        )
        assert records[0] == {"error": "ValueError", "message": "..."}
        assert records[1] == {"result": {...}}

Paths are relative to the data directory (`crafted_data.data_dir`; `crafted_data.data_root` is the
data root text with its trailing separator, as the module computes it). Arguments travel as JSON,
so they must be JSON values. Each call gives {"result": value} or {"error": class name,
"message": str(error)} (plus "detail" when the error has one).
"""
import json
import os
import shutil
import subprocess
import sys
from pathlib import Path
from typing import NamedTuple

import pytest

_DRIVER = r"""
import json, os, sys
directory = sys.argv[1]
sys.path.insert(0, directory)
import zorvik_metadata
if os.path.realpath(os.path.dirname(zorvik_metadata.__file__)) != os.path.realpath(directory):
    raise SystemExit("imported the module from " + zorvik_metadata.__file__)
records = []
for name, args, kwargs in json.load(sys.stdin):
    try:
        records.append({"result": getattr(zorvik_metadata, name)(*args, **kwargs)})
    except Exception as error:
        record = {"error": type(error).__name__, "message": str(error)}
        if hasattr(error, "detail"):
            record["detail"] = error.detail
        records.append(record)
json.dump(records, sys.stdout)
"""


class Call(NamedTuple):
    function: str
    args: tuple
    kwargs: dict


def call(function, *args, **kwargs):
    """One row of the call table, for calls with keyword arguments."""
    return Call(function, args, kwargs)


class CraftedData:
    def __init__(self, directory: Path):
        import zorvik_metadata

        self.directory = directory
        self.data_dir = directory / "zorvik_metadata_data"
        self.data_root = str(self.data_dir) + os.sep
        # A link, not a copy: the module is tens of megabytes and the interpreter names it by the
        # path it found, so the data directory beside the link is the one the module reads.
        module = Path(zorvik_metadata.__file__).resolve()
        (directory / module.name).symlink_to(module)

    def _place(self, relative: str) -> Path:
        path = Path(os.path.normpath(self.data_dir / relative))
        if Path(relative).is_absolute() or not path.is_relative_to(self.directory):
            raise ValueError(f"crafted path leaves the harness directory: {relative}")
        return path

    def lay_out(self, files, symlinks=None):
        """Replaces the data directory by the given files (None: no data directory at all)."""
        shutil.rmtree(self.data_dir, ignore_errors=True)
        if files is None:
            return
        self.data_dir.mkdir()
        for relative, content in files.items():
            path = self._place(relative)
            if relative.endswith("/"):
                path.mkdir(parents=True, exist_ok=True)
                continue
            path.parent.mkdir(parents=True, exist_ok=True)
            if isinstance(content, bytes):
                path.write_bytes(content)
            elif isinstance(content, str):
                path.write_text(content, encoding="utf-8")
            else:
                path.write_text(json.dumps(content, indent=2, ensure_ascii=False), encoding="utf-8")
        for relative, target in (symlinks or {}).items():
            path = self._place(relative)
            path.parent.mkdir(parents=True, exist_ok=True)
            path.symlink_to(target)

    def run(self, calls):
        """Runs the calls in one fresh interpreter; returns one record per call."""
        table = [list(row) if isinstance(row, Call) else [row[0], list(row[1:]), {}] for row in calls]
        done = subprocess.run(
            [sys.executable, "-I", "-c", _DRIVER, str(self.directory)],
            input=json.dumps(table), capture_output=True, text=True, cwd=self.directory, timeout=120,
        )
        if done.returncode != 0:
            raise AssertionError(f"the call table failed to run (exit {done.returncode}):\n{done.stderr}")
        return json.loads(done.stdout)

    def __call__(self, files, calls, symlinks=None):
        self.lay_out(files, symlinks)
        return self.run(calls)


@pytest.fixture
def crafted_data(tmp_path):
    """The module beside a crafted data directory; see the module docstring."""
    return CraftedData(tmp_path)
