"""The profile files of one target and the inheritance and include edges between them."""


class ProfileTree:
    """The profile files of one target with their recorded inheritance and include edges."""

    def __init__(self, base):
        self.base = base
        self.files = {}
        self.paths = {}

    def add(self, vendor, kind, profile):
        path = f"{self.base}/{vendor}/{kind}/{profile['name']}.json"
        if path in self.files and self.files[path] != profile:
            raise ValueError(f"two different profiles at {path}")
        self.files[path] = profile
        self.paths[(vendor, kind, profile["name"])] = path
        return path

    def references(self):
        refs = {}
        for path, profile in self.files.items():
            vendor, kind = path.split("/")[1:3]
            edges = {}
            if profile.get("inherits"):
                edges["inherits:" + profile["inherits"]] = self.lookup(vendor, kind, profile["inherits"])
            includes = profile.get("include", [])
            for name in [includes] if isinstance(includes, str) else includes:
                edges["include:" + name] = self.lookup(vendor, kind, name)
            if edges:
                refs[path] = edges
        return refs

    def lookup(self, vendor, kind, name):
        for (v, k, n), path in self.paths.items():
            if k == kind and n == name and v == vendor:
                return path
        raise KeyError(f"no {kind} profile '{name}' for {vendor}")


def resolve(tree, path, seen=()):
    """Flat settings of a profile: parent chain, then includes, then its own members."""
    profile = tree.files[path]
    vendor, kind = path.split("/")[1:3]
    out = {}
    if profile.get("inherits"):
        out.update(resolve(tree, tree.lookup(vendor, kind, profile["inherits"]), seen + (path,)))
    for name in profile.get("include", []):
        out.update(resolve(tree, tree.lookup(vendor, kind, name), seen + (path,)))
    out.update(profile)
    return out
