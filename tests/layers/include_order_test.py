#!/usr/bin/env python3
"""The include-order check on three small trees.

usage: include_order_test.py CHECKER LAYER...
"""

import os
import subprocess
import sys
import tempfile

# name | the tree's files | the exit code | lines the output must hold
CASES = [
    ("an include down",
     {"base/clock.h": "#pragma once\n",
      "ui/page.cpp": '#include "ui/page.h"\n\n#include "base/clock.h"\n',
      "ui/page.h": "#pragma once\n"},
     0, []),
    ("an include up",
     {"base/clock.h": '#pragma once\n\n#include "ui/page.h"\n#include <QString>\n',
      "ui/page.h": "#pragma once\n"},
     1, ['lib/base/clock.h:3: includes "ui/page.h" of layer ui, above base']),
    ("an include inside the same layer, rooted and beside",
     {"state/holder.h": "#pragma once\n",
      "state/holder.cpp": '#include "state/holder.h"\n#include "holder.h"\n'},
     0, []),
]


def run_case(checker, layers, files):
    with tempfile.TemporaryDirectory() as top:
        root = os.path.join(top, "lib")
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as out:
                out.write(text)
        done = subprocess.run([sys.executable, checker, root, *layers], capture_output=True, text=True)
        return done.returncode, done.stdout


def main(argv):
    checker, layers = argv[1], argv[2:]
    failed = 0
    for name, files, code, lines in CASES:
        got_code, output = run_case(checker, layers, files)
        missing = [line for line in lines if line not in output.splitlines()]
        if got_code != code or missing:
            failed += 1
            print(f"FAIL {name}: exit {got_code} (wanted {code}), missing {missing}; output:\n{output}")
        else:
            print(f"ok   {name}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
