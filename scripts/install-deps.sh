#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests and the app need.
# Only what is missing is installed, so a second run costs a few seconds.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config python3
  qt6-base-dev qt6-base-dev-tools libgl-dev
  qt6-websockets-dev qt6-charts-dev qt6-webengine-dev qt6-httpserver-dev
  qcoro-qt6-dev qtkeychain-qt6-dev
  nlohmann-json3-dev libsqlitecpp-dev libsqlite3-dev sqlite3
  libmpv-dev libqrencode-dev libxlsxwriter-dev libdw-dev
  xdg-utils iproute2 tzdata
  xvfb xauth
  libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
  clang-14 libclang-rt-14-dev
  fonts-noto-cjk fonts-comic-neue fonts-inconsolata
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
