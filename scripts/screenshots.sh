#!/usr/bin/env bash
# Renders every scripted state of the application, light and dark, to PNG files under Xvfb.
# Usage: scripts/screenshots.sh [OUT_DIR]   (default build/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/screenshots}"
mkdir -p "$out"

bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target kestrune_screenshot

tool=build/default/tools/screenshot/kestrune_screenshot
states="shell milestones not-found onboarding onboarding-error workspace-setup settings message cockpit-focus milestone-tiles create-milestone create-milestone-date issue-selector edit-milestone milestones-demo planning-setup capacity-team capacity-workstreams capacity-config discovery repository cockpit-sync cockpit-welcome risks"
states="$states push-form push-results"
states="$states milestones-demo-at-risk planning-setup-error cockpit-demo"
states="$states focus-button focus-field focus-tile"
for state in $states; do
  for theme in light dark; do
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1600x1000x24" "$tool" "$state" "$theme" "$out/$state-$theme.png"
    echo "$out/$state-$theme.png"
  done
done

# The milestone detail page, taller than the others so that the open risks fit.
for state in milestone-detail milestone-detail-contributors; do
  for theme in light dark; do
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1600x1000x24" "$tool" "$state" "$theme" "$out/$state-$theme.png" 1280x1000
    echo "$out/$state-$theme.png"
  done
done
