#!/usr/bin/env bash
# Builds the client and the demo school service in Release, starts the
# service on a free port of this machine and the client against it, and says
# which demo account to log in with. The client's working directory, where
# "config.txt" and the service's saved answers are kept, is build/release/data.
# Options are handed on to orvik-player. The service stops with the client.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVIK_BUILD_TESTS=OFF -DORVIK_BUILD_BENCH=OFF
cmake --build "$build" --target orvik-player orvik-school orvik-doc

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found. On a machine without one, run the client in a virtual X server:" >&2
  echo "  xvfb-run -a scripts/run.sh" >&2
  exit 1
fi

bin="$(pwd)/$build/bin"
data="$build/data"
mkdir -p "$data"
chmod 700 "$data"

service_output=$(mktemp)
"$bin/orvik-school" --host 127.0.0.1 --port 0 >"$service_output" 2>&1 &
service=$!
trap 'kill "$service" 2>/dev/null || true; wait "$service" 2>/dev/null || true; rm -f "$service_output"' EXIT

for _ in $(seq 100); do
  grep -q 'listening on' "$service_output" && break
  if ! kill -0 "$service" 2>/dev/null; then
    cat "$service_output" >&2
    exit 1
  fi
  sleep 0.1
done
base=$(sed -n 's/.*listening on \(http:[^ ]*\).*/\1/p' "$service_output")
if [ -z "$base" ]; then
  echo "The demo school service did not start:" >&2
  cat "$service_output" >&2
  exit 1
fi

echo "Demo school service: $base"
sed -n 's/^demo account: \(.*\)/Log in with the demo account: \1/p' "$service_output"

cd "$data"
"$bin/orvik-player" --api-host "$base" --web-host "$base" --home-page "$base/" "$@"
