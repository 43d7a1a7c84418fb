"""A plain-Python host's own road to a project: load the preset files with the standard json
module, lay them over each other in the order read, widen the per-slot values (the list values of
the filament presets) to the palette, write the flush matrix and vector a project of that many
slots holds, and write the project once. It checks far less than the module; bench_floor.py times
it beside the built-in road on the same files.

`same_project=False` is the lighter host of earlier measurements: it widens only the keys named
"filament_*" and keeps the presets' one-slot flush matrix, so at many slots it writes a project
the slicer would not take as is.

A PrusaSlicer 3 catalog holds its presets as a base and per-source patches: the host takes the
first source of `machine` (machine and nozzle uid), lays its parents' patches and its own on the
base in order, and writes the configuration's sections as one project; its per-slot values are
the lists of the filament settings."""
import json


def catalog_configuration(catalog, machine):
    """The configuration of the machine's first source: the base with each patch of its chain
    applied, the farthest parent's first (plain `replace`/`add` paths, as the catalog writes them)."""
    sources = catalog["sources"]
    index = next(i for i, source in enumerate(sources) if (source["machine_uid"], source["nozzle_uid"]) == machine)
    chain = []
    while index is not None:
        chain.append(sources[index])
        index = sources[index]["config_parent"]
    document = catalog["base"]  # freshly loaded: patched in place
    for source in reversed(chain):
        for operation in source["config_patch"]:
            *parents, last = [name.replace("~1", "/").replace("~0", "~") for name in operation["path"][1:].split("/")]
            node = document
            for name in parents:
                node = node[int(name)] if isinstance(node, list) else node[name]
            if not isinstance(node, list):
                node[last] = operation["value"]
            elif last == "-":
                node.append(operation["value"])
            elif operation["op"] == "add":
                node.insert(int(last), operation["value"])
            else:
                node[int(last)] = operation["value"]
    return document["configuration"]


def plain_host(paths, slots, same_project=True, machine=None):
    project, per_slot = {}, set()
    for path in paths:
        with open(path, encoding="utf-8") as file:
            document = json.load(file)
        if machine is not None and isinstance(document, dict) and "sources" in document and "base" in document:
            for name, section in catalog_configuration(document, machine).items():
                project.update(section)
                if slots > 1 and name == "filament_settings":
                    per_slot.update(key for key, value in section.items() if isinstance(value, list))
        elif isinstance(document, dict) and "sources" not in document and "machines" not in document:
            project.update(document)
            if slots > 1 and "/filament/" in path:
                per_slot.update(key for key, value in document.items() if isinstance(value, list))
    # One slot is what the presets hold already.
    for key, value in list(project.items()) if slots > 1 else ():
        if not isinstance(value, list) or not value:
            continue
        if key in per_slot if same_project else key.startswith("filament_"):
            project[key] = [value[0]] * slots
    if same_project and slots > 1:
        for key, cells in (("flush_volumes_matrix", slots * slots), ("flush_volumes_vector", 2 * slots)):
            value = project.get(key)
            if isinstance(value, list) and value:
                project[key] = [value[-1]] * cells
                if key == "flush_volumes_matrix":
                    project[key][::slots + 1] = ["0"] * slots
    return json.dumps(project, ensure_ascii=False, separators=(",", ":"))
