#!/usr/bin/env python3
"""Generates the C++ value records and enumerations of one declaration file (*.records).

    gen_records.py DECLARATIONS --header OUT.g.h --source OUT.g.cpp --include PATH_OF_HEADER
                   [--name NAME_IN_COMMENTS]

The build runs this for every declaration file under src/features/*/domain; see README.md.
Only Python's standard library is used.
"""

from __future__ import annotations

import argparse
import os
import sys

# Runs from the source tree during the build: leave no __pycache__ behind there.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from declarations import DeclarationError, parse_file  # noqa: E402
from emit_cpp import Emitter  # noqa: E402


def write_if_changed(path: str, text: str) -> None:
    # Rewrites only on a change, so that an unchanged header does not rebuild its includers (the
    # build restats the outputs of custom commands).
    try:
        with open(path, encoding="utf-8") as handle:
            if handle.read() == text:
                return
    except FileNotFoundError:
        pass
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w", encoding="utf-8") as handle:
        handle.write(text)


def main(argv: list[str]) -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("declarations")
    parser.add_argument("--header", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--include", required=True, help="path by which the source includes the header")
    parser.add_argument("--name", help="name of the declaration file in the generated comments")
    args = parser.parse_args(argv)
    try:
        declarations = parse_file(args.declarations)
    except DeclarationError as error:
        print(f"error: {error}", file=sys.stderr)
        return 1
    emitter = Emitter(declarations, args.name or os.path.basename(args.declarations), args.include)
    write_if_changed(args.header, emitter.header())
    write_if_changed(args.source, emitter.source())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
