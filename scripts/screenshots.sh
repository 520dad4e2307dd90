#!/usr/bin/env bash
# Renders every scripted state of the application, light and dark, to PNG files under Xvfb, in one
# process, with the renderer the application chooses on this machine (the software renderer
# without a GPU).
# Usage: scripts/screenshots.sh [--renderer=software|opengl] [OUT_DIR] [STATE...]
#   (default OUT_DIR build/screenshots; default every state)
set -euo pipefail
cd "$(dirname "$0")/.."
renderer=()
if [[ "${1:-}" == --renderer=* ]]; then
  renderer=("$1")
  shift
fi
out="${1:-build/screenshots}"
shift || true
mkdir -p "$out"

bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target kestrune_screenshot

tool=build/default/tools/screenshot/kestrune_screenshot
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1600x1000x24" "$tool" "${renderer[@]}" --all "$out" "$@"
