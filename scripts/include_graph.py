#!/usr/bin/env python3
"""The include graph between the folders (rooms) of src/, and the layering it must keep.

    python scripts/include_graph.py [-v] [SRC]

Prints one line per pair of folders with the number of `#include "folder/..."` lines from the first
into the second, then the groups of folders that reach each other through includes, then every
include of another room's internal header. A room's public headers are listed in PUBLIC_HEADERS
below; any other header of it is its own. Rooms must not include each other, directly or through
others, nor another room's internal header: the script exits with 1 when it prints either.
-v also lists the include lines of every pair. SRC defaults to the checkout's src/. The tests run it.
"""
import collections
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^/"]+)/([^"]+)"', re.M)

# The headers through which other rooms enter each room, by room; a room not listed offers none.
PUBLIC_HEADERS = {
    "common": {
        "applied_keys.hpp", "builtin_targets.hpp", "error.hpp", "input_readers.hpp", "json_free.hpp", "json_parse.hpp",
        "json_parse_dom.hpp", "json_text_writer.hpp", "key_set.hpp", "key_table.hpp", "message_excerpt.hpp",
        "number_text.hpp", "request_fields.hpp", "project_preset_name.hpp", "project_settings_error.hpp", "setting_keys.hpp",
        "slot_cap.hpp", "value_readers.hpp", "value_text.hpp", "xml_input.hpp",
    },
    "metadata": {"metadata.hpp"},
    "project_settings": {"project_settings.hpp"},
    "prusa3": {"prusa3.hpp"},
    "slots": {"slots.hpp"},
    "source_import": {"source_import.hpp"},
    "source_materials": {"source_materials.hpp"},
    "targets": {"targets.hpp"},
    "templates": {"templates.hpp"},
    "wipe_tower": {"wipe_tower.hpp"},
}


def folder_includes(src):
    """Per (folder, included room): the include lines, as (including file, included header)."""
    rooms = {path.name for path in src.iterdir() if path.is_dir()}
    lines = collections.defaultdict(list)
    for path in sorted(src.rglob("*.[ch]pp")):
        folder = path.relative_to(src).parts[0]
        for target, header in INCLUDE.findall(path.read_text()):
            if target != folder and target in rooms:
                lines[(folder, target)].append((path.relative_to(src).as_posix(), header))
    return lines


def cycles(pairs):
    edges = collections.defaultdict(set)
    for source, target in pairs:
        edges[source].add(target)
    reach = {}
    for start in sorted({folder for pair in pairs for folder in pair}):
        seen, stack = set(), [start]
        while stack:
            for target in edges[stack.pop()]:
                if target not in seen:
                    seen.add(target)
                    stack.append(target)
        reach[start] = seen
    groups = {frozenset([a] + [b for b in reach if b in reach[a] and a in reach[b]]) for a in reach}
    return sorted(sorted(group) for group in groups if len(group) > 1)


def internal_includes(lines):
    return [f"{including} includes {target}/{header}, internal to {target}"
            for (_, target), found in sorted(lines.items())
            for including, header in found if header not in PUBLIC_HEADERS.get(target, set())]


def main(arguments):
    paths = [argument for argument in arguments if argument != "-v"]
    src = pathlib.Path(paths[0]) if paths else pathlib.Path(__file__).resolve().parent.parent / "src"
    lines = folder_includes(src)
    for (source, target), found in sorted(lines.items()):
        print(f"{source:18} -> {target:18} {len(found):4}")
        if "-v" in arguments:
            print("\n".join(f"    {including} -> {target}/{header}" for including, header in found))
    print(f"{sum(map(len, lines.values()))} include lines between {len(lines)} folder pairs")
    groups = cycles(lines)
    for group in groups:
        print("folders that include each other: " + ", ".join(group))
    refused = internal_includes(lines)
    for line in refused:
        print(line)
    return 1 if groups or refused else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
