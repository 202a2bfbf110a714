#!/usr/bin/env bash
# What a screen reader finds in the client: starts a private session bus with
# the accessibility bus and a virtual X server, then takes a student's tour of
# the client built in BUILD_FOLDER (default build/sanitize) and prints, for
# each window, its interactive controls, those named with a role, and the
# focusable ones (scripts/accessibility_tour.py). Fails where a showing
# interactive control has no name or no role.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/sanitize}
scripts/install-deps.sh

if [ -z "${ORVIK_IN_ACCESSIBILITY_SESSION:-}" ]; then
  export ORVIK_IN_ACCESSIBILITY_SESSION=1
  exec xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- "$0" "$@"
fi

/usr/libexec/at-spi-bus-launcher --launch-immediately &
launcher=$!
trap 'kill "$launcher" 2>/dev/null || true' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
# The system's Python, which has the accessibility bindings.
/usr/bin/python3 scripts/accessibility_tour.py "$(cd "$build" && pwd)/bin"
