#!/usr/bin/env python3
"""Keeps the include graph of the library and the host in shape.

Headers never include each other in a circle. `platform/` includes nothing outside itself, and `foundation/` nothing
but `platform/` and itself; that holds for their source files too. Includes are read as text, so a file that an
`#if` leaves out still counts: a circle that only some builds see is a circle.

Usage: header_layers.py ROOT     (the folder that holds src/ and host/)
       header_layers.py --self-test (shows that a small tree with each fault fails)
"""

import pathlib
import re
import sys
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)

# Each folder of src/ and the folders below src/ whose files it may include.
LOWER_LAYERS = {
    "platform": {"platform"},
    "foundation": {"platform", "foundation"},
}


def project_files(root):
    for folder in ("src", "host"):
        for path in sorted((root / folder).rglob("*")):
            if path.suffix in (".h", ".cpp"):
                yield path


def resolve(root, including, name):
    """The file that `#include "name"` in `including` reads: from src/ first, then beside the including file."""
    for candidate in (root / "src" / name, including.parent / name):
        if candidate.is_file():
            return candidate.resolve()
    return None


def read_includes(root):
    """Each file with the project files it includes, and the names that lead nowhere."""
    includes, unresolved = {}, []
    for path in project_files(root):
        targets = []
        for name in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            target = resolve(root, path, name)
            if target is None:
                unresolved.append(f"{path.relative_to(root)}: no file for \"{name}\"")
            else:
                targets.append(target)
        includes[path.resolve()] = targets
    return includes, unresolved


def find_circles(includes):
    """Every circle among headers, each named by the headers along it, found by a depth-first walk."""
    headers = {path: [t for t in targets if t.suffix == ".h"] for path, targets in includes.items() if path.suffix == ".h"}
    circles, state, trail = [], {}, []

    def visit(header):
        state[header] = "open"
        trail.append(header)
        for target in headers.get(header, []):
            if state.get(target) == "open":
                circles.append(trail[trail.index(target):] + [target])
            elif target not in state:
                visit(target)
        trail.pop()
        state[header] = "done"

    sys.setrecursionlimit(max(1000, 4 * len(headers)))
    for header in headers:
        if header not in state:
            visit(header)
    return circles


def layer_of(root, path):
    """The folder of src/ that holds a file, or None for the host and the root of src/."""
    try:
        parts = path.relative_to((root / "src").resolve()).parts
    except ValueError:
        return None
    return parts[0] if len(parts) > 1 else None


def find_layer_breaches(root, includes):
    breaches = []
    for path, targets in includes.items():
        allowed = LOWER_LAYERS.get(layer_of(root, path))
        if allowed is None:
            continue
        for target in targets:
            if layer_of(root, target) not in allowed:
                breaches.append(f"{path.relative_to(root)} includes {target.relative_to(root)}")
    return breaches


def check(root):
    includes, problems = read_includes(root)
    if not includes:
        problems.append(f"no source files under {root}")
    for circle in find_circles(includes):
        problems.append("headers in a circle: " + " -> ".join(str(h.relative_to(root)) for h in circle))
    problems += find_layer_breaches(root, includes)
    return includes, problems


# A tree with one fault of each kind beside files that are in order, and what must be said of it.
SELF_TEST_TREE = {
    "src/model/a.h": '#include "model/b.h"',
    "src/model/b.h": '#include "model/c.h"',
    "src/model/c.h": '#include "model/a.h"',
    "src/model/a.cpp": '#include "model/a.h"',
    "src/platform/p.h": "",
    "src/platform/p.cpp": '#include "platform/p.h"\n#include "foundation/x.h"',
    "src/foundation/x.h": '#include "platform/p.h"\n# include "model/a.h"',
    "src/library.h": '#include "foundation/x.h"',
    "host/own.h": '#include "library.h"',
    "host/main.cpp": '#include "own.h"\n#include "missing.h"',
}
SELF_TEST_PROBLEMS = [
    'host/main.cpp: no file for "missing.h"',
    "headers in a circle: src/model/a.h -> src/model/b.h -> src/model/c.h -> src/model/a.h",
    "src/foundation/x.h includes src/model/a.h",
    "src/platform/p.cpp includes src/foundation/x.h",
]


def self_test():
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder).resolve()
        for name, text in SELF_TEST_TREE.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text + "\n", encoding="utf-8")
        _, problems = check(root)
    if sorted(problems) != sorted(SELF_TEST_PROBLEMS):
        print("expected:", *SELF_TEST_PROBLEMS, "found:", *problems, sep="\n  ")
        return 1
    print(f"the faults of the small tree are found: {len(problems)} problems")
    return 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    includes, problems = check(root)
    for problem in problems:
        print(problem)
    print(f"{len(includes)} files read, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
