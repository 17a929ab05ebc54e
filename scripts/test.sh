#!/usr/bin/env bash
# Installs what is missing, builds the debug configuration with sanitizers and runs
# every test offscreen. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs=$(nproc)
cmake --preset dev
cmake --build --preset dev -j "$jobs"
QT_QPA_PLATFORM=offscreen ctest --preset dev -j "$jobs" "$@"
