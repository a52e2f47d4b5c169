#!/usr/bin/env python3
"""Prints which top folders of src/ include which, and fails when the folders form a circle
or when a core folder includes a user-interface folder.

Every `#include "..."` line counts. A name is looked up beside the including file first (the
code base includes neighbours by bare name), then under src/. A folder's sub-folders belong to it.

  scripts/include_graph.py            graph, circles, core-to-UI includes; exit 1 if any
  scripts/include_graph.py --verbose  also every include behind each edge
"""

import argparse
import os
import re
import sys
from collections import defaultdict

# Lowest first. Only the split between core and UI is checked; the order just reads better.
CORE = ["platform", "appearance", "worktime", "model", "scheduling", "document", "editing", "msxml"]
UI = ["ui", "table", "chart", "calendars", "print", "network", "inspectors", "app"]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".mm", ".inc")


def top_folder(src, path):
    rel = os.path.relpath(path, src)
    parts = rel.split(os.sep)
    return parts[0] if len(parts) > 1 else None


def scan(src):
    """Returns {(from, to): [(file, line, included)]} for includes between different top folders."""
    edges = defaultdict(list)
    for root, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(root, name)
            origin = top_folder(src, path)
            if origin is None:
                continue  # main.cpp and the like sit above every folder
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    included = m.group(1)
                    target = None
                    beside = os.path.normpath(os.path.join(root, included))
                    under_src = os.path.normpath(os.path.join(src, included))
                    for candidate in (beside, under_src):
                        if os.path.isfile(candidate) and candidate.startswith(src + os.sep):
                            target = top_folder(src, candidate)
                            break
                    if target is None and "/" in included:
                        # Not on disk (a generated file, say): trust the folder it names.
                        head = included.split("/")[0]
                        if os.path.isdir(os.path.join(src, head)):
                            target = head
                    if target and target != origin:
                        edges[(origin, target)].append((os.path.relpath(path, src), number, included))
    return edges


def circles(nodes, edges):
    """Strongly connected components of more than one folder (Tarjan)."""
    graph = defaultdict(set)
    for a, b in edges:
        graph[a].add(b)
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    for v in sorted(nodes):
        if v not in index:
            visit(v)
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--src", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src"))
    parser.add_argument("--verbose", "-v", action="store_true")
    args = parser.parse_args()
    src = os.path.normpath(os.path.abspath(args.src))

    folders = sorted(d for d in os.listdir(src) if os.path.isdir(os.path.join(src, d)))
    unknown = [d for d in folders if d not in CORE and d not in UI]
    edges = scan(src)

    order = {name: i for i, name in enumerate(CORE + UI)}
    print("Folder include graph of src/ (from -> to: includes)")
    for origin in sorted(folders, key=lambda d: (order.get(d, len(order)), d)):
        outgoing = sorted(((b, len(v)) for (a, b), v in edges.items() if a == origin),
                          key=lambda e: (order.get(e[0], len(order)), e[0]))
        kind = "core" if origin in CORE else "ui" if origin in UI else "?"
        targets = ", ".join(f"{b} {n}" for b, n in outgoing) or "-"
        print(f"  {origin:<11} [{kind:<4}] -> {targets}")
        if args.verbose:
            for b, _ in outgoing:
                for file, line, included in edges[(origin, b)]:
                    print(f"        {file}:{line}: {included}")

    problems = []
    for d in unknown:
        problems.append(f"folder {d} is neither core nor UI: add it to CORE or UI in {os.path.basename(__file__)}")
    for component in circles(folders, edges):
        inside = sum(len(v) for (a, b), v in edges.items() if a in component and b in component)
        text = f"circle: {' <-> '.join(component)} ({inside} includes inside it)"
        problems.append(text)
    for (a, b), v in sorted(edges.items()):
        if a in CORE and b in UI:
            for file, line, included in v:
                problems.append(f"core includes UI: {file}:{line}: {included}")

    if problems:
        print()
        for p in problems:
            print("FAIL " + p)
        return 1
    print("\nNo circle; no core folder includes a UI folder.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
