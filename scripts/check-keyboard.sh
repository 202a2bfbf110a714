#!/usr/bin/env bash
# A student's path on the keyboard alone: runs scripts/keyboard_tour.py on the
# client built in BUILD_FOLDER (default build/sanitize) in a virtual X server,
# with xdotool key presses as the only input.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/sanitize}
scripts/install-deps.sh
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
# The system's Python; the tour's client draws on the X server, not offscreen.
exec xvfb-run -a -s "-screen 0 1280x800x24" /usr/bin/python3 scripts/keyboard_tour.py "$(cd "$build" && pwd)/bin"
