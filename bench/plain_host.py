"""A plain-Python host's own road to a project: load the preset files with the standard json
module, lay them over each other in the order read, widen the per-slot values to the palette and
write the project once. It checks far less than the module; bench_floor.py times it beside the
built-in road on the same files."""
import json


def plain_host(paths, slots):
    project = {}
    for path in paths:
        with open(path, encoding="utf-8") as file:
            document = json.load(file)
        if isinstance(document, dict) and "sources" not in document and "machines" not in document:
            project.update(document)
    for key, value in list(project.items()):
        if key.startswith("filament_") and isinstance(value, list) and value:
            project[key] = [value[0]] * slots
    return json.dumps(project, ensure_ascii=False, separators=(",", ":"))
