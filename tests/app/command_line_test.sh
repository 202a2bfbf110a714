#!/bin/sh
# orvik-player's answers that need no display: --help and --version on
# standard output with status 0, an unknown option refused with one line and
# the usage with status 2, and one clear line with status 1 when there is no
# display. Usage: command_line_test.sh ORVIK_PLAYER VERSION
player=$1 version=$2
fail() { echo "FAIL: $*"; exit 1; }
headless() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"; }

out=$(headless "$player" --help) || fail "--help ended with $?"
echo "$out" | grep -q -- "--api-host URL" || fail "--help names no --api-host: $out"
echo "$out" | grep -q "ORVIK_API_HOST" || fail "--help names no ORVIK_API_HOST: $out"

out=$(headless "$player" --version) || fail "--version ended with $?"
for line in "orvik-player $version" "Qt [0-9]" "libVLC [0-9]" "libcurl [0-9]"; do
  echo "$out" | grep -q "^$line" || fail "--version lacks \"$line\": $out"
done

err=$(headless "$player" --no-such-option 2>&1 >/dev/null)
status=$?
[ "$status" -eq 2 ] || fail "an unknown option ended with $status"
echo "$err" | head -n 1 | grep -qx "orvik-player: unknown option '--no-such-option'" || fail "an unknown option said: $err"
echo "$err" | grep -q "^Usage: orvik-player" || fail "an unknown option printed no usage: $err"

err=$(headless "$player" 2>&1 >/dev/null)
status=$?
[ "$status" -eq 1 ] || fail "without a display it ended with $status"
[ "$err" = "orvik-player: no display (DISPLAY or WAYLAND_DISPLAY is not set)" ] || fail "without a display it said: $err"
echo "ok"
