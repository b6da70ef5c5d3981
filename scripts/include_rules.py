#!/usr/bin/env python3
"""The include rules that follow from the libraries (scripts/check-includes runs this).

Reads the map CMake writes (folvex-libraries.txt: TARGET TYPE FOLDER LINKED...) and the
#include "..." lines of every source of the product (tests/ and bench/ left out), and
reports:
  - a folder whose files belong to two libraries;
  - a source in no library's folder;
  - an include of a header of a library that the including file's library does not
    link (directly or through the libraries it links);
  - every cycle of includes between the libraries' folders.
Prints what it finds and exits 1, or exits 0 in silence.
"""
import re
import subprocess
import sys
from collections import defaultdict

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def read_map(path):
    owners = {}  # folder -> (target, type)
    links = {}
    problems = []
    for line in open(path):
        fields = line.split()
        if not fields:
            continue
        target, kind, folder, linked = fields[0], fields[1], fields[2], fields[3:]
        links[target] = linked
        if folder in owners:
            known, known_kind = owners[folder]
            if kind == "EXECUTABLE":
                continue  # a program beside its folder's library: the library owns the files
            if known_kind == "STATIC_LIBRARY":
                problems.append(f"folder {folder}/ belongs to two libraries: {known} and {target}")
                continue
        owners[folder] = (target, kind)
    return {folder: target for folder, (target, _) in owners.items()}, links, problems


def owner_folder(path, folders):
    """The deepest library folder holding path, or None."""
    parts = path.split("/")[:-1]
    while parts:
        folder = "/".join(parts)
        if folder in folders:
            return folder
        parts.pop()
    return None


def reachable(target, links):
    seen, todo = {target}, [target]
    while todo:
        for linked in links.get(todo.pop(), []):
            if linked not in seen:
                seen.add(linked)
                todo.append(linked)
    return seen


def cycles(edges):
    """Strongly connected components with more than one folder (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for nxt in sorted(edges.get(node, ())):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == node:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    for node in sorted(edges):
        if node not in index:
            visit(node)
    return found


def main():
    folders, links, problems = read_map(sys.argv[1])
    sources = subprocess.run(["git", "ls-files", "*.h", "*.cpp", "*.h.in"], capture_output=True, text=True,
                             check=True).stdout.split()
    edges = defaultdict(dict)  # folder -> {included folder: first include line}
    for source in sources:
        if source.startswith(("tests/", "bench/")):
            continue
        folder = owner_folder(source, folders)
        if folder is None:
            problems.append(f"{source}: in no library's folder (give its folder a CMakeLists.txt with a library)")
            continue
        allowed = reachable(folders[folder], links)
        with open(source, errors="replace") as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                header_folder = owner_folder(match.group(1), folders)
                if header_folder is None or header_folder == folder:
                    continue
                library = folders[header_folder]
                if library not in allowed:
                    problems.append(f"{source}:{number}: includes {match.group(1)} of {library}, "
                                    f"which {folders[folder]} does not link")
                edges[folder].setdefault(header_folder, f"{source}:{number}: {match.group(1)}")
    for component in cycles(edges):
        problems.append("include cycle between folders " + ", ".join(f"{f}/" for f in component) + ":")
        for folder in component:
            for other, where in sorted(edges[folder].items()):
                if other in component:
                    problems.append(f"    {folder}/ -> {other}/  ({where})")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
