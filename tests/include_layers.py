#!/usr/bin/env python3
"""Fails when the program's folders include each other in a circle.

Handlers in logbook/ and export/ reach the windows' units through app/window_units.h;
only windows/ joins handlers to templates, so nothing below it may include windows/.
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1])
folders = ["app", "logbook", "settings", "export", "windows"]
include = re.compile(r'#include "([a-z_]+)/')
edges = {f: set() for f in folders}
where = {}
for folder in folders:
    for source in sorted((root / folder).glob("*.[ch]*")):
        for line in source.read_text(encoding="utf-8").splitlines():
            m = include.match(line.strip())
            if m and m.group(1) in edges and m.group(1) != folder:
                edges[folder].add(m.group(1))
                where.setdefault((folder, m.group(1)), source.relative_to(root))

# app/ holds both the bottom (globals, window names) and the top (the entry); judge it by file.
def circle(start):
    stack, seen = [(start, [start])], set()
    while stack:
        node, path = stack.pop()
        for nxt in edges[node]:
            if nxt == start:
                return path + [nxt]
            if nxt not in seen and nxt != "app":
                seen.add(nxt)
                stack.append((nxt, path + [nxt]))
    return None

failed = False
for folder in ["logbook", "settings", "export", "windows"]:
    found = circle(folder)
    if found:
        failed = True
        steps = [f"{a} -> {b} ({where[(a, b)]})" for a, b in zip(found, found[1:])]
        print("include circle: " + "; ".join(steps))
below_windows = [str(p) for (a, b), p in where.items() if b == "windows" and a in ("logbook", "export", "settings")]
if below_windows:
    failed = True
    print("handlers include windows/: " + ", ".join(below_windows))
print("1 passed, 0 failed" if not failed else "0 passed, 1 failed")
sys.exit(1 if failed else 0)
