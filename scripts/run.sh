#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and starts the app.
# Started with sudo, it installs and builds as root but starts the app as the user
# who called sudo: the sign-in page's browser engine will not run as root with its
# sandbox, and the app refuses to turn the sandbox off.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)"

app=(build/release/bin/quorvane "$@")
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
  uid=$(id -u "$SUDO_USER")
  session=(HOME="$(getent passwd "$SUDO_USER" | cut -d: -f6)")
  for name in DISPLAY WAYLAND_DISPLAY XAUTHORITY QT_QPA_PLATFORM LANG LC_ALL; do
    [ -n "${!name:-}" ] && session+=("$name=${!name}")
  done
  # sudo drops the user's session: their runtime folder and message bus (the keychain).
  if [ -d "/run/user/$uid" ]; then
    session+=("XDG_RUNTIME_DIR=/run/user/$uid")
    [ -S "/run/user/$uid/bus" ] && session+=("DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/$uid/bus")
  fi
  exec sudo -u "$SUDO_USER" env "${session[@]}" "${app[@]}"
fi
exec "${app[@]}"
