#!/usr/bin/env python3
"""Development tool: the include graph between the folders (rooms) of src/.

    python scripts/include_graph.py [-v]

Prints one line per pair of folders with the number of `#include "folder/..."` lines from the first
into the second, then the groups of folders that reach each other through includes. Rooms must not
include each other, directly or through others: the script exits with 1 when any group is printed.
-v also lists the include lines of every pair. CI never runs this.
"""
import collections
import pathlib
import re
import sys

SRC = pathlib.Path(__file__).resolve().parent.parent / "src"
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^/"]+)/([^"]+)"', re.M)


def folder_includes():
    lines = collections.defaultdict(list)
    for path in sorted(SRC.rglob("*.[ch]pp")):
        folder = path.relative_to(SRC).parts[0]
        for target, header in INCLUDE.findall(path.read_text()):
            if target != folder:
                lines[(folder, target)].append(f"{path.relative_to(SRC)} -> {target}/{header}")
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


def main():
    lines = folder_includes()
    for (source, target), found in sorted(lines.items()):
        print(f"{source:18} -> {target:18} {len(found):4}")
        if "-v" in sys.argv:
            print("\n".join("    " + line for line in found))
    print(f"{sum(map(len, lines.values()))} include lines between {len(lines)} folder pairs")
    groups = cycles(lines)
    for group in groups:
        print("folders that include each other: " + ", ".join(group))
    return 1 if groups else 0


if __name__ == "__main__":
    sys.exit(main())
