#!/usr/bin/env python3
"""Finds circles between the project's units and prints each with its path.

A unit is a header and the source of the same stem (platform/Inet.h with platform/Inet.cpp). A source
without a header beside it belongs to the unit of the header of its stem that it includes (the Windows
twin platform/win32/Inet.cpp to platform/Inet); any other file is a unit of its own. A unit depends on the
units whose headers its files include with #include "...", resolved beside the including file or from the
project's root; includes that name no file of the project (system and generated headers) are left out.

    unit_cycles.py [--root DIR] [FOLDER ...]

checks the FOLDERs under DIR (by default every folder of the project but build folders and hidden ones),
prints how many units and dependencies it read, and ends with 1 when there is a circle, else 0.
"""

import argparse
import os
import re
import sys

RULE = """\
The rule: units form layers. A unit may include the units below it, never one that includes it back,
directly or through others. To break a circle, move what both sides need into a unit of its own below
them (a value, the texts, a shared piece), or hand the lower unit what it needs (a value, an interface, a
callback) instead of letting it include the upper one."""

SOURCE_SUFFIXES = (".cpp", ".cc", ".c")
HEADER_SUFFIXES = (".h", ".hpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def project_folders(root):
    """Every folder of the project that may hold code: not a build folder, not a hidden one."""
    return sorted(name for name in os.listdir(root)
                  if os.path.isdir(os.path.join(root, name))
                  and not name.startswith((".", "build")))


def code_files(root, folders):
    """The project's headers and sources under folders, as paths relative to root with "/"."""
    found = []
    for folder in folders:
        for base, dirs, files in os.walk(os.path.join(root, folder)):
            dirs[:] = sorted(d for d in dirs if not d.startswith((".", "build")))
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES + HEADER_SUFFIXES):
                    found.append(os.path.relpath(os.path.join(base, name), root).replace(os.sep, "/"))
    return found


def read_includes(root, path, known):
    """The project files path includes, each with the line that does, in the file's order."""
    includes = []
    here = os.path.dirname(path)
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
        for number, line in enumerate(text, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            name = match.group(1)
            for candidate in (os.path.normpath(os.path.join(here, name)).replace(os.sep, "/"),
                              os.path.normpath(name).replace(os.sep, "/")):
                if candidate in known:
                    includes.append((candidate, number))
                    break
    return includes


def stem(path):
    return os.path.splitext(path)[0]


def unit_of(path, includes, headers):
    """The unit a file belongs to (the path of its header without the suffix, or its own)."""
    own = stem(path)
    if path.endswith(HEADER_SUFFIXES) or any(own + suffix in headers for suffix in HEADER_SUFFIXES):
        return own
    name = os.path.basename(own)
    for included, _ in includes:
        if included in headers and os.path.basename(stem(included)) == name:
            return stem(included)
    return own


def build_graph(root, folders):
    """units: unit -> its files; edges: unit -> {unit it depends on -> [(file, line, header)]}."""
    files = code_files(root, folders)
    known = set(files)
    headers = {f for f in files if f.endswith(HEADER_SUFFIXES)}
    includes = {f: read_includes(root, f, known) for f in files}
    unit = {f: unit_of(f, includes[f], headers) for f in files}
    units = {}
    edges = {}
    for f in files:
        units.setdefault(unit[f], []).append(f)
        edges.setdefault(unit[f], {})
    for f in files:
        for included, number in includes[f]:
            if unit[included] != unit[f]:
                edges[unit[f]].setdefault(unit[included], []).append((f, number, included))
    return units, edges


def strongly_connected(edges):
    """Tarjan's components of the graph, each a sorted list of units; iterative, in a stable order."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(edges):
        if start in index:
            continue
        work = [(start, iter(sorted(edges[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, successors = work[-1]
            advanced = False
            for successor in successors:
                if successor not in index:
                    index[successor] = low[successor] = counter
                    counter += 1
                    stack.append(successor)
                    on_stack.add(successor)
                    work.append((successor, iter(sorted(edges[successor]))))
                    advanced = True
                    break
                if successor in on_stack:
                    low[node] = min(low[node], index[successor])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                found.append(sorted(component))
    return found


def circle_through(component, edges):
    """One shortest circle inside a component, from its first unit back to it, as a list of units."""
    members = set(component)
    start = component[0]
    previous = {start: None}
    queue = [start]
    for node in queue:
        for successor in sorted(edges[node]):
            if successor == start:
                path = [node]
                while previous[path[-1]] is not None:
                    path.append(previous[path[-1]])
                return list(reversed(path)) + [start]
            if successor in members and successor not in previous:
                previous[successor] = node
                queue.append(successor)
    return [start, start]


def describe(circle, component, edges):
    lines = ["circle: " + " -> ".join(circle)]
    if len(component) > len(circle) - 1:
        lines[0] += "  (one of the circles among %d units that all reach each other: %s)" % (
            len(component), ", ".join(component))
    for here, there in zip(circle, circle[1:]):
        for f, number, header in edges[here][there]:
            lines.append("    %s:%d includes %s" % (f, number, header))
    return "\n".join(lines)


def check(root, folders):
    """The report and whether the project is free of circles."""
    units, edges = build_graph(root, folders)
    dependencies = sum(len(targets) for targets in edges.values())
    components = [c for c in strongly_connected(edges) if len(c) > 1]
    if not components:
        return "%d units, %d dependencies between them, no circle" % (len(units), dependencies), True
    report = ["%d units, %d dependencies between them, %d circle(s):" % (len(units), dependencies,
                                                                        len(components))]
    for component in components:
        report.append(describe(circle_through(component, edges), component, edges))
    report.append(RULE)
    return "\n".join(report), False


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    parser.add_argument("folders", nargs="*")
    args = parser.parse_args(argv)
    root = os.path.abspath(args.root)
    report, clean = check(root, args.folders or project_folders(root))
    print(report)
    return 0 if clean else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
