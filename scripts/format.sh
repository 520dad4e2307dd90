#!/usr/bin/env bash
# Formats the C++ of the tree (src, tests, bench, tools, runner) as .clang-format says; with --check
# it changes nothing and fails on every file that is not formatted (the test cxx_format).
# Formatting differs between clang-format versions: the tree follows version 14, Debian 12's
# (scripts/install-deps.sh installs it). Without it, or with another version, the check is skipped.
# The QML is broken by hand (Qt 6.4's qmlformat moves the `// qmllint disable` comments off the
# lines they are for): --long-qml lists its lines over 160 columns and fails when there is one
# (the test qml_line_width).
# Usage: scripts/format.sh [--check | --long-qml]
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--long-qml" ]; then
  export LC_ALL=C.UTF-8
  long=$({ grep -rnE --include='*.qml' '^.{161,}' src || true; } | sort -t: -k1,1 -k2,2n)
  if [ -z "$long" ]; then
    echo "format: every QML line is within 160 columns"
    exit 0
  fi
  while IFS=: read -r file number text; do
    echo "$file:$number: ${#text} columns"
  done <<<"$long"
  exit 1
fi

if ! command -v clang-format >/dev/null; then
  echo "format: clang-format is not installed (scripts/install-deps.sh installs it); nothing checked"
  exit 77
fi
version=$(clang-format --version | sed -n 's/.*clang-format version \([0-9]*\)\..*/\1/p')
if [ "$version" != 14 ]; then
  echo "format: the tree follows clang-format 14, this is ${version:-an unknown version}; nothing checked"
  exit 77
fi

files() {
  find src tests bench tools runner -type f \( -name '*.h' -o -name '*.cpp' \) -print0
}
if [ "${1:-}" = "--check" ]; then
  # Two at a time: the check runs beside the rest of the suite.
  if ! files | xargs -0 -n 40 -P 2 clang-format --dry-run --Werror; then
    echo "format: the files above are not formatted; bash scripts/format.sh formats them"
    exit 1
  fi
  echo "format: every C++ file is formatted"
else
  files | xargs -0 -n 40 -P "$(nproc)" clang-format -i
fi
