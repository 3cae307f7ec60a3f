#!/usr/bin/env python3
"""Fails when the program's sources include each other in a circle, or a layer reaches above it.

Handlers in logbook/ and export/ reach the windows' units through app/window_units.h;
only windows/ joins handlers to templates, so nothing below it may include windows/.
platform/ is the runtime everything stands on: it includes only itself.

app/ holds both the bottom (globals, window names, the units) and the top (the entry), so each
of its files is a node of its own; every other folder is one node.

  include_layers.py ROOT           checks the tree at ROOT
  include_layers.py --planted ROOT copies ROOT's sources, plants faults one at a time and
                                   fails unless each is caught with its own message
"""
import pathlib
import re
import shutil
import sys
import tempfile

FOLDERS = ["app", "logbook", "settings", "export", "windows", "platform"]
HANDLERS = ["logbook", "settings", "export"]
INCLUDE = re.compile(r'#\s*include\s*"(([a-z_]+)/[^"]+)"')


def node(path):
    folder = path.split("/", 1)[0]
    return path if folder == "app" else folder


def read_edges(root):
    """{node: {included node: (source, included path)}}, the first source for each pair."""
    edges = {}
    for folder in FOLDERS:
        for source in sorted((root / folder).glob("*.[ch]*")):
            here = node(str(source.relative_to(root)))
            edges.setdefault(here, {})
            for line in source.read_text(encoding="utf-8").splitlines():
                m = INCLUDE.match(line.strip())
                if not m or m.group(2) not in FOLDERS:
                    continue
                there = node(m.group(1))
                if there != here:
                    edges[here].setdefault(there, (source.relative_to(root), m.group(1)))
    return edges


def shortest_circle(edges, start):
    frontier, came_from = [start], {start: None}
    while frontier:
        following = []
        for at in frontier:
            for nxt in sorted(edges.get(at, {})):
                if nxt == start:
                    path = [at]
                    while came_from[path[-1]] is not None:
                        path.append(came_from[path[-1]])
                    return list(reversed(path)) + [start]
                if nxt not in came_from:
                    came_from[nxt] = at
                    following.append(nxt)
        frontier = following
    return None


def check(root):
    """The faults found in the tree at root, one line each."""
    edges = read_edges(root)
    faults, seen = [], set()
    for start in sorted(edges):
        found = shortest_circle(edges, start)
        if found and frozenset(found) not in seen:
            seen.add(frozenset(found))
            steps = [f"{a} -> {b} ({edges[a][b][0]})" for a, b in zip(found, found[1:])]
            faults.append("include circle: " + "; ".join(steps))
    below_windows = sorted(str(edges[h]["windows"][0]) for h in HANDLERS
                           if "windows" in edges.get(h, {}))
    if below_windows:
        faults.append("handlers include windows/: " + ", ".join(below_windows))
    above = sorted(f"{src} includes {inc}" for src, inc in edges.get("platform", {}).values())
    if above:
        faults.append("platform/ includes above it: " + ", ".join(above))
    return faults


# Each planted line, the file it goes into, and how a line of the report must then begin.
PLANTED = [
    ("app/window_units.h", '#include "windows/main_window.h"',
     "include circle: app/window_units.h -> windows (app/window_units.h); "
     "windows -> app/window_units.h ("),
    ("platform/recorddb.h", '#include "logbook/record_page.h"',
     "platform/ includes above it: platform/recorddb.h includes logbook/record_page.h"),
    ("logbook/record_page.cpp", '#include "windows/main_window.h"',
     "handlers include windows/: logbook/record_page.cpp"),
]


def planted(root):
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        copy = pathlib.Path(tmp)
        for folder in FOLDERS:
            (copy / folder).mkdir()
            for source in (root / folder).glob("*.[ch]*"):
                shutil.copy(source, copy / folder)
        if check(copy):
            failures.append("the unplanted copy fails: " + "; ".join(check(copy)))
        for target, line, expected in PLANTED:
            source = copy / target
            original = source.read_text(encoding="utf-8")
            source.write_text(line + "\n" + original, encoding="utf-8")
            faults = check(copy)
            source.write_text(original, encoding="utf-8")
            if not any(fault.startswith(expected) for fault in faults):
                failures.append(f"{line} in {target} not caught as \"{expected}\"; got {faults}")
    return failures


def main(args):
    if args[:1] == ["--planted"]:
        faults = planted(pathlib.Path(args[1]))
    else:
        faults = check(pathlib.Path(args[0]))
    for fault in faults:
        print(fault)
    print("1 passed, 0 failed" if not faults else "0 passed, 1 failed")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
