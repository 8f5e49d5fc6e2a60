#!/usr/bin/env bash
# Installs what Korvane needs to build and run, builds it (Release) and starts it; arguments are
# passed on as files to list.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh run
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_TESTS=OFF
cmake --build build-release -j "$(nproc)"
program=build-release/Korvane.app/Contents/MacOS/korvane
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Korvane is built ($program), but there is no display to show it on:" >&2
  echo "run this from a desktop session (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  exit 1
fi
exec "$program" "$@"
