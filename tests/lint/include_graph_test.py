#!/usr/bin/env python3
"""Runs scripts/include_graph on small throw-away trees and checks what it says about each.

    tests/lint/include_graph_test.py [--script PATH]
"""

import argparse
import pathlib
import subprocess
import sys
import tempfile

ORDER = "# lowest first\nbase\ntext  # comment after a name\nhistory\n"

# Each case: the files of the tree, the exit status the lint must give, and lines its output must hold.
# Names without a folder of their own ("base/error.hpp") are files of src/core.
CASES = [
    ("includes that run downward pass",
     {"base/error.hpp": "", "text/utf8.hpp": '#include "base/error.hpp"\n',
      "history/store.cpp": '#include "history/store.hpp"\n#include "text/utf8.hpp"\n#include <vector>\n'
                           '#include "nlohmann/json.hpp"\n#include "plain.hpp"\n',
      "history/store.hpp": '#include "base/error.hpp"\n'},
     0, ["history -> text (1)", "all in the declared order"]),
    ("an include of a later module fails and names the line",
     {"base/error.hpp": "", "text/utf8.hpp": '#pragma once\n  #  include "history/store.hpp"\n',
      "history/store.hpp": '#include "base/error.hpp"\n'},
     1, ["upward include: text -> history: text/utf8.hpp includes history/store.hpp"]),
    ("the lowest module including another fails",
     {"base/error.cpp": '#include "text/utf8.hpp"\n', "text/utf8.hpp": "", "history/store.hpp": ""},
     1, ["upward include: base -> text: base/error.cpp includes text/utf8.hpp"]),
    ("a folder missing from the order fails",
     {"base/error.hpp": "", "text/utf8.hpp": "", "history/store.hpp": "", "extra/thing.hpp": ""},
     1, ["module extra is not in the declared order"]),
    ("a declared module without a folder fails",
     {"base/error.hpp": "", "history/store.hpp": ""},
     1, ["module text is declared but src/core/text does not exist"]),
    ("a cycle fails and shows both includes",
     {"base/error.hpp": "", "text/utf8.hpp": '#include "history/store.hpp"\n',
      "history/store.hpp": '#include "text/utf8.hpp"\n'},
     1, ["cycle between modules: history, text", "history -> text: history/store.hpp includes text/utf8.hpp"]),
    ("tests in the folders of their modules pass",
     {"base/error.hpp": "", "text/utf8.hpp": "", "history/store.hpp": "", "/tests/core/history/store_test.cpp": "",
      "/tests/core/stress/many_test.cpp": ""},
     0, ["all in the declared order"]),
    ("a test folder that is no module fails",
     {"base/error.hpp": "", "text/utf8.hpp": "", "history/store.hpp": "", "/tests/core/ingest/store_test.cpp": ""},
     1, ["tests/core/ingest names no module of src/core"]),
]


def run_case(script, files, order=ORDER):
    with tempfile.TemporaryDirectory() as tmp:
        core = pathlib.Path(tmp) / "src" / "core"
        core.mkdir(parents=True)
        (core / "module_order.txt").write_text(order)
        for name, text in files.items():
            path = pathlib.Path(tmp) / name[1:] if name.startswith("/") else core / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        done = subprocess.run([sys.executable, str(script), "--root", tmp], capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    default = pathlib.Path(__file__).resolve().parent.parent.parent / "scripts" / "include_graph"
    parser.add_argument("--script", type=pathlib.Path, default=default)
    args = parser.parse_args()

    failed = 0
    for title, files, status, expected in CASES:
        code, output = run_case(args.script, files)
        missing = [line for line in expected if line not in output]
        if code != status or missing:
            failed += 1
            print(f"FAIL: {title}: exit {code} (want {status}), missing {missing}\n{output}")
        else:
            print(f"ok: {title}")
    # A name listed twice is a broken list, not a tree to judge.
    code, output = run_case(args.script, {"base/error.hpp": ""}, order="base\nbase\n")
    if code != 2 or "listed twice" not in output:
        failed += 1
        print(f"FAIL: a module listed twice: exit {code} (want 2)\n{output}")
    else:
        print("ok: a module listed twice is refused")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
