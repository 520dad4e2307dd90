#!/usr/bin/env bash
# Installs every Debian 12 package that building, testing and running Kestrune needs.
# Idempotent: when everything is present it only asks dpkg and returns.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config python3
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtqml qml6-module-qtqml-workerscript
  # Qt's SVG image and icon plug-ins: the window icon (and the installed one) is an SVG
  libqt6svg6
  qt6-qpa-plugins
  qcoro-qt6-dev qtkeychain-qt6-dev
  libsqlite3-dev sqlite3 nlohmann-json3-dev libsimdjson-dev libfontconfig-dev
  libgtest-dev libgmock-dev libbenchmark-dev lld
  # the C++ format check (scripts/format.sh)
  clang-format
  xvfb xauth fonts-dejavu-core fonts-material-design-icons-iconfont
  # OpenGL without a GPU (Mesa's llvmpipe) for the renderer comparison under Xvfb
  libgl1-mesa-dri libglx-mesa0
  dbus gnome-keyring
  # the checks of the desktop entry and the AppStream metainfo (tests/desktop_entry)
  appstream desktop-file-utils
  # the tests' keyring prompter seals the password as the prompter protocol does (libcrypto)
  libssl-dev
)

# One dpkg query for all packages; a package dpkg does not know at all is missing too.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null |
  awk '$NF == "installed" { sub(/:.*/, "", $1); print $1 }' || true)
missing=()
for p in "${packages[@]}"; do
  grep -qx -- "$p" <<<"$installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

# Another apt run (an unattended upgrade, say) may hold the dpkg lock: apt waits for it up to ten
# minutes (Lock::Timeout); a failed run is tried again a couple of times for a flaky mirror.
retry() {
  local n=1
  until "$@"; do
    if [ $n -ge 3 ]; then echo "install-deps: failed after $n tries: $*" >&2; return 1; fi
    echo "install-deps: retrying in 10 s: $*" >&2
    sleep 10
    n=$((n + 1))
  done
}

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt_opts=(-o DPkg::Lock::Timeout=600)
retry $sudo apt-get "${apt_opts[@]}" update -qq
retry $sudo apt-get "${apt_opts[@]}" install -y -qq --no-install-recommends "${missing[@]}"
