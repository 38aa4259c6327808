#!/usr/bin/env python3
"""Fails on an #include "..." in src/ that runs up the layer table (cmake/layers.txt).

A header is reached by its path below src/ ("platform/core/Event.h") or by its bare name
from its own folder. Every folder that holds sources must be in the table.
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def read_table(path):
    direct = {}
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        folder, sep, below = line.partition(":")
        if not sep:
            sys.exit(f"{path}:{number}: expected 'folder: folders below'")
        direct[folder.strip()] = below.split()
    for folder, below in direct.items():
        for other in below:
            if other not in direct:
                sys.exit(f"{path}: {folder} builds on {other}, which the table does not name")
    allowed = {}

    def reach(folder, seen=()):
        if folder in seen:
            sys.exit(f"{path}: the table runs in a circle through {folder}")
        if folder not in allowed:
            result = {folder}
            for other in direct[folder]:
                result |= reach(other, seen + (folder,))
            allowed[folder] = result
        return allowed[folder]

    for folder in direct:
        reach(folder)
    return allowed


def folder_of(relative, table):
    """The deepest folder of the table that holds `relative` (a path below src/)."""
    parts = relative.split("/")[:-1]
    while parts:
        candidate = "/".join(parts)
        if candidate in table:
            return candidate
        parts.pop()
    return None


def check(src, table):
    faults = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".cpp", ".h") or not path.is_file():
            continue
        relative = path.relative_to(src).as_posix()
        own = folder_of(relative, table)
        if own is None:
            faults.append(f"{relative}: its folder is not in the layer table")
            continue
        lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
        for number, line in enumerate(lines, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1)
            if "/" not in target or (path.parent / target).is_file():
                continue
            target_folder = folder_of(target, table)
            if target_folder is None:
                faults.append(f"{relative}:{number}: includes {target}, outside every layer")
            elif target_folder not in table[own]:
                faults.append(f"{relative}:{number}: {own} may not include {target}"
                              f" ({target_folder} is not below it)")
    return faults


def main():
    root = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).parents[2]
    table = read_table(root / "cmake" / "layers.txt")
    faults = check(root / "src", table)
    for fault in faults:
        print(fault)
    print(f"{len(faults)} include(s) against the layer table")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
