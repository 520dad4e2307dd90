#!/usr/bin/env python3
"""Generates the C++ value records and enumerations of one declaration file (*.records).

    gen_records.py DECLARATIONS --header OUT.g.h --source OUT.g.cpp --include PATH_OF_HEADER
                   [--name NAME_IN_COMMENTS]
    gen_records.py --rows --source-root SRC DECLARATIONS... --header OUT.g.h --source OUT.g.cpp
                   --include PATH_OF_HEADER

The build runs the first for every declaration file under src/features/*/domain, and the second
once over all of them for the row mapping of the records that name their database row; see
README.md.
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
from emit_rows import RowsEmitter, RowsInput  # noqa: E402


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
    parser.add_argument("declarations", nargs="+")
    parser.add_argument("--header", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--include", required=True, help="path by which the source includes the header")
    parser.add_argument("--name", help="name of the declaration file in the generated comments")
    parser.add_argument("--rows", action="store_true", help="the row mapping of every declaration file given")
    parser.add_argument("--source-root", help="with --rows: the folder the records' headers are included from")
    args = parser.parse_args(argv)
    if args.rows:
        if not args.source_root:
            parser.error("--rows needs --source-root")
        return rows(args)
    if len(args.declarations) != 1:
        parser.error("one declaration file at a time (or --rows)")
    try:
        declarations = parse_file(args.declarations[0])
    except DeclarationError as error:
        print(f"error: {error}", file=sys.stderr)
        return 1
    emitter = Emitter(declarations, args.name or os.path.basename(args.declarations[0]), args.include)
    write_if_changed(args.header, emitter.header())
    write_if_changed(args.source, emitter.source())
    return 0


def rows(args) -> int:
    inputs = []
    try:
        for path in args.declarations:
            relative = os.path.relpath(os.path.abspath(path), os.path.abspath(args.source_root)).replace(os.sep, "/")
            # A record's hand-written header: it includes the generated one and declares the
            # functions that from= and to= name.
            include = relative[: -len(".records")] + ".h"
            inputs.append(RowsInput(parse_file(path), include, relative))
        emitter = RowsEmitter(inputs, args.include)
    except DeclarationError as error:
        print(f"error: {error}", file=sys.stderr)
        return 1
    write_if_changed(args.header, emitter.header())
    write_if_changed(args.source, emitter.source())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
