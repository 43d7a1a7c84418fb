"""Crafted target data gathered piece by piece for the shared harness."""


class DataTree:
    """Files, directories and links gathered here are laid out by the harness before each run."""

    def __init__(self, crafted_data):
        self.harness = crafted_data
        self.root = crafted_data.data_dir
        self.native_root = self.root / "native_project_sources"
        self.files = {}
        self.symlinks = {}

    def write(self, relative, content):
        """JSON for dicts and lists, raw text for str, raw bytes for bytes."""
        self.files[relative] = content

    def directory(self, relative):
        self.files[relative.rstrip("/") + "/"] = None

    def symlink(self, relative, target):
        self.symlinks[relative] = str(target)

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

    def run(self, *calls):
        """Each call (function name, *args) gives ("ok", result) or (exception class name, message)."""
        records = self.harness(self.files, calls, self.symlinks)
        return [("ok", r["result"]) if "result" in r else (r["error"], r["message"]) for r in records]

    def call(self, name, *args):
        return self.run((name, *args))[0]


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
