#!/usr/bin/env bash
# Installs what is missing, builds the app (release, no tests or benchmarks) and starts it.
#   scripts/run.sh [APP OPTIONS]         the app, with the user's own preference file
#   scripts/run.sh --demo [APP OPTIONS]  also builds and starts a fake instrument on
#       127.0.0.1:9999 (announced over multicast DNS on loopback, measuring) and a fake
#       cloud platform holding the demo project (tests/support/fake_cloud_seed.json), and starts the app with a profile of its own under build/demo/
#       whose network settings point only at loopback; closing the app stops the fakes.
# Started with sudo, it installs and builds as root but starts the app as the user
# who called sudo: the sign-in page's browser engine will not run as root with its
# sandbox, and the app refuses to turn the sandbox off.
set -euo pipefail
cd "$(dirname "$0")/.."

demo=0
if [ "${1:-}" = "--demo" ]; then
  demo=1
  shift
fi

bash scripts/install-deps.sh
cmake --preset app
targets=(quorvane)
[ "$demo" -eq 1 ] && targets+=(quorvane-fake-instrument quorvane-fake-cloud)
cmake --build --preset app -j "$(nproc)" --target "${targets[@]}"

bin=build/app/bin
app=("$PWD/$bin/quorvane" "$@")
session=()
runner=()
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
  runner=(sudo -u "$SUDO_USER")
fi

if [ "$demo" -eq 0 ]; then
  [ ${#runner[@]} -gt 0 ] && exec "${runner[@]}" env "${session[@]}" "${app[@]}"
  exec "${app[@]}"
fi

# The demo's own profile: preferences, app data and documents all under build/demo/.
profile="$PWD/build/demo"
mkdir -p "$profile/config" "$profile/data" "$profile/Documents" "$profile/logs"
[ ${#runner[@]} -gt 0 ] && chown -R "$SUDO_USER" "$profile"

# Waits for a fake to print "<prefix>...:PORT" and echoes PORT.
port_of() {
  local log=$1 prefix=$2 pid=$3
  for _ in $(seq 1 100); do
    local line
    line=$(grep -m1 "^$prefix" "$log" || true)
    if [ -n "$line" ]; then
      echo "$line" | sed -E 's/.*127\.0\.0\.1:([0-9]+).*/\1/'
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "the fake did not start; its output is in $log" >&2
  return 1
}

fakes=()
stop_fakes() {
  for pid in "${fakes[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap stop_fakes EXIT

"$bin/quorvane-fake-instrument" --announce --measuring --name "Demo instrument" >"$profile/logs/instrument.log" 2>&1 &
fakes+=($!)
mdns_port=$(port_of "$profile/logs/instrument.log" "mdns responder on" "${fakes[0]}")
port_of "$profile/logs/instrument.log" "fake instrument" "${fakes[0]}" >/dev/null
"$bin/quorvane-fake-cloud" --port 0 --seed "$PWD/tests/support/fake_cloud_seed.json" \
  --seed "$PWD/tests/support/fake_cloud_alarm_seed.json" >"$profile/logs/cloud.log" 2>&1 &
fakes+=($!)
cloud_port=$(port_of "$profile/logs/cloud.log" "fake cloud listening" "${fakes[1]}")

# AppDataLocation is $XDG_DATA_HOME/Quorvane/Quorvane; the preference file lies there.
prefs="$profile/data/Quorvane/Quorvane/preferences.ini"
mkdir -p "$(dirname "$prefs")"
cat >"$prefs.network" <<EOF
[network]
hotspotHost=127.0.0.1
hotspotPort=9999
hotspotProbeEnabled=false
syncPort=9999
platformBaseUrl=http://127.0.0.1:$cloud_port
mdnsGroup=127.0.0.1
mdnsPort=$mdns_port
mdnsListenPort=0
mdnsInterfaces=lo
newPlatformBrokerHost=127.0.0.1
oldPlatformBrokerHost=127.0.0.1
EOF
# The fakes' ports change from run to run; the rest of the profile (sign-in, saved
# instruments, language) stays.
python3 - "$prefs" "$prefs.network" <<'EOF'
import sys
path, network = sys.argv[1], sys.argv[2]
try:
    lines = open(path, encoding="utf-8").read().splitlines()
except FileNotFoundError:
    lines = []
kept, skip = [], False
for line in lines:
    if line.startswith("["):
        skip = line.strip() == "[network]"
    if not skip:
        kept.append(line)
while kept and not kept[-1].strip():
    kept.pop()
text = "\n".join(kept + ([""] if kept else []) + open(network, encoding="utf-8").read().splitlines()) + "\n"
open(path, "w", encoding="utf-8").write(text)
EOF
rm -f "$prefs.network"
printf 'XDG_DOCUMENTS_DIR="%s"\n' "$profile/Documents" >"$profile/config/user-dirs.dirs"

echo "demo instrument WY0001 on 127.0.0.1:9999 (mDNS on 127.0.0.1:$mdns_port), cloud on http://127.0.0.1:$cloud_port"
echo "cloud sign-in: engineer@example.com / quorvane; the fakes' output is in $profile/logs/"
session+=(XDG_DATA_HOME="$profile/data" XDG_CONFIG_HOME="$profile/config")
if [ ${#runner[@]} -gt 0 ]; then
  "${runner[@]}" env "${session[@]}" "${app[@]}"
else
  env "${session[@]}" "${app[@]}"
fi
