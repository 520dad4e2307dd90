#!/usr/bin/env python3
"""Fails when a lower layer includes from a higher one.

The layers, lowest first: src/platform (knows nothing of this product), src/core (the database
and the outside services), src/shared (widgets that several features show), src/features. A file
may include from its own layer and those below.
Generated sources in the build tree are checked the same way, by their path under src/.

Usage: check_layers.py SOURCE_DIR [BUILD_DIR]
"""

import pathlib
import re
import sys

LAYERS = ["platform", "core", "shared", "features"]
INCLUDE = re.compile(r'^\s*#\s*include\s*["<]([^">]+)[">]')
SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}


def layer_of(relative: str):
    head = relative.split("/", 1)[0]
    return LAYERS.index(head) if head in LAYERS else None


def violations(src_root: pathlib.Path):
    for path in sorted(src_root.rglob("*")):
        if path.suffix not in SUFFIXES or not path.is_file():
            continue
        own = layer_of(path.relative_to(src_root).as_posix())
        if own is None:
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        for number, line in enumerate(text.splitlines(), start=1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = layer_of(match.group(1))
            if target is not None and target > own:
                yield f"{path}:{number}: {LAYERS[own]} includes from {LAYERS[target]}: {match.group(1)}"


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    roots = [pathlib.Path(argv[1]) / "src"]
    if len(argv) > 2:
        roots.append(pathlib.Path(argv[2]) / "src")
    found = [line for root in roots if root.is_dir() for line in violations(root)]
    for line in found:
        print(line)
    print(f"{len(found)} layer violations" if found else "layers kept")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
