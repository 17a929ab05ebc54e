#!/usr/bin/env python3
"""Checks that every include of a source tree points down its layers.

usage: include_order.py ROOT LAYER...

ROOT is the tree (lib/) whose first folders are the layers, LAYER... their order,
lowest first. A file may include its own layer and the ones below it. An include is
placed by its first folder when that is a layer, else by the file it names next to
the including file; one that is neither (a system or outside header) is left alone.
Every source file must lie in a layer. Prints each fault as FILE:LINE and exits 1
when there is one.
"""

import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')


def layer_of_include(target, including_dir, root, rank):
    first = target.split("/", 1)[0]
    if "/" in target and first in rank:
        return first
    beside = os.path.normpath(os.path.join(including_dir, target))
    if os.path.isfile(beside):
        relative = os.path.relpath(beside, root).split(os.sep)
        if relative[0] in rank:
            return relative[0]
    return None


def faults_of(root, layers):
    rank = {name: i for i, name in enumerate(layers)}
    faults = []
    for folder, dirs, files in os.walk(root):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(folder, name)
            inside = os.path.relpath(path, root)
            shown = os.path.join(os.path.basename(os.path.abspath(root)), inside)
            layer = inside.split(os.sep, 1)[0]
            if layer not in rank or os.sep not in inside:
                faults.append(f"{shown}: lies in no layer (the layers: {' '.join(layers)})")
                continue
            with open(path, encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    found = INCLUDE.match(line)
                    if not found:
                        continue
                    target = found.group(1)
                    target_layer = layer_of_include(target, folder, root, rank)
                    if target_layer is not None and rank[target_layer] > rank[layer]:
                        faults.append(f'{shown}:{number}: includes "{target}" of layer {target_layer}, '
                                      f"above {layer}")
    return faults


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root, layers = argv[1], argv[2:]
    faults = faults_of(root, layers)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the layer order, lowest first: {' '.join(layers)}")
        return 1
    print(f"every include points down: {' '.join(layers)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
