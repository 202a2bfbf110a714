#!/usr/bin/env bash
# Builds the program in Release and starts it. Its working directory, where
# "config.txt" and the saved service answers live, is build/release/data.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVIK_BUILD_TESTS=OFF
cmake --build "$build"

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: set DISPLAY (or run under xvfb-run)." >&2
  exit 1
fi
data="$build/data"
mkdir -p "$data"
chmod 700 "$data"
program="$(pwd)/$build/bin/orvik-player"
cd "$data"
exec "$program" "$@"
