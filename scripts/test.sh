#!/usr/bin/env bash
# Installs what is missing, builds Kestrune and runs the whole test suite, by default under
# AddressSanitizer and UndefinedBehaviorSanitizer.
# Usage: scripts/test.sh [preset]   (preset: asan, the default, or default for a plain debug build)
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-asan}"

bash scripts/install-deps.sh
cmake --preset "$preset"
cmake --build --preset "$preset" -j "$(nproc)"
ctest --preset "$preset" -j "$(nproc)"
