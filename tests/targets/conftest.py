"""A crafted data directory beside a private copy of the built module.

The module finds its data beside its own file, so every test gets its own copy of the
module and runs its calls in one child interpreter.
"""

import json
import shutil
import subprocess
import sys
import textwrap

import pytest

import zorvik_metadata

_RUNNER = textwrap.dedent(
    """
    import json, sys
    sys.path.insert(0, sys.argv[1])
    import zorvik_metadata
    results = []
    for name, args in json.loads(sys.stdin.read()):
        try:
            results.append(["ok", getattr(zorvik_metadata, name)(*args)])
        except Exception as error:
            results.append([type(error).__name__, str(error)])
    print(json.dumps(results))
    """
)


class DataTree:
    def __init__(self, base):
        self.module_dir = base / "module"
        self.module_dir.mkdir()
        shutil.copy2(zorvik_metadata.__file__, self.module_dir)
        self.root = self.module_dir / "zorvik_metadata_data"
        self.root.mkdir()
        self.native_root = self.root / "native_project_sources"

    def write(self, relative, content):
        """Writes JSON for dicts and lists, text for str, raw bytes for bytes; returns the path."""
        path = self.root / relative
        path.parent.mkdir(parents=True, exist_ok=True)
        if isinstance(content, bytes):
            path.write_bytes(content)
        elif isinstance(content, str):
            path.write_text(content, encoding="utf-8")
        else:
            path.write_text(json.dumps(content, ensure_ascii=False), encoding="utf-8")
        return path

    def target(self, slicer_id, version, name=None, **members):
        document = {"target_contract": {"slicer_id": slicer_id, "application_version": version}, **members}
        self.write(f"translations/targets/{name or slicer_id + '-' + version}.json", document)
        return document

    def index(self, sources, references=None, **members):
        index = {"schema_version": 1, "sources": sources, "references": references or {}, **members}
        self.write("native_project_sources/source-index.json", index)

    def machine_chain(self, profiles, top="top", references=None):
        """One Acme 1.0 machine source whose profile is `top`; each profile is written as
        profiles/<name>.json with its inherits/include edges recorded unless `references` is given."""
        edges = {}
        for name, profile in profiles.items():
            self.write(f"native_project_sources/profiles/{name}.json", profile)
            recorded = {}
            parent = profile.get("inherits")
            if isinstance(parent, str) and parent:
                recorded["inherits:" + parent] = f"profiles/{parent}.json"
            included = profile.get("include")
            for child in [included] if isinstance(included, str) else included if isinstance(included, list) else []:
                if isinstance(child, str) and child:
                    recorded["include:" + child] = f"profiles/{child}.json"
            edges[f"profiles/{name}.json"] = recorded
        self.index([acme_source(f"profiles/{top}.json")], edges if references is None else references)

    def hardware(self):
        """The Acme machine's hardware settings, or the failure of the listing."""
        outcome = self.call("list_machines", "Acme", "1.0")
        if outcome[0] != "ok":
            return outcome
        return outcome[1]["sources"][0]["hardware_settings"]

    def run(self, *calls, timeout=60):
        """Each call (function name, *args) gives ("ok", result) or (exception class name, message)."""
        completed = subprocess.run(
            [sys.executable, "-c", _RUNNER, str(self.module_dir)],
            input=json.dumps([[name, list(args)] for name, *args in calls]),
            capture_output=True,
            text=True,
            timeout=timeout,
            check=True,
        )
        return [tuple(result) for result in json.loads(completed.stdout)]

    def call(self, name, *args, timeout=60):
        return self.run((name, *args), timeout=timeout)[0]


def acme_source(profile_path, **members):
    return {
        "slicer_id": "Acme",
        "application_version": "1.0",
        "machine_uid": "acme-one",
        "nozzle_uid": "nozzle-0.4",
        "source_machine_profile_name": "Acme One 0.4 nozzle",
        "machine_profile_path": profile_path,
        **members,
    }


@pytest.fixture
def tree(tmp_path):
    return DataTree(tmp_path)


@pytest.fixture
def acme(tree):
    """A tree with the one target Acme 1.0 and its contracts."""
    tree.target(
        "Acme",
        "1.0",
        process_settings_contract={"fields": {"layer_height": {"type": "float"}}, "aliases": {}, "source": {}},
    )
    return tree
