#!/usr/bin/env bash
# Builds the tests of code that runs threads (ctest label "threads") with
# ThreadSanitizer into build/tsan and runs them headless. Prints how many
# reports there were and every report in the program's own code, and fails
# when there is one or when a test fails. The system libraries' own reports
# are suppressed in scripts/tsan.supp.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/install-deps.sh

export QT_QPA_PLATFORM=offscreen ORVIK_QUIET_AUDIO=1
export XDG_RUNTIME_DIR
XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
logs=$(mktemp -d)
trap 'rm -rf "$XDG_RUNTIME_DIR" "$logs"' EXIT
# Every process writes its reports to a file of its own in $logs, the tools
# that draw the skin images during the build as well; a report fails neither
# the build nor the test it happens in, it is counted below. The system
# libraries are not instrumented: what their own calls of malloc, memcpy and
# the like touch is not checked (scripts/tsan.supp says why).
export TSAN_OPTIONS="suppressions=$root/scripts/tsan.supp ignore_noninstrumented_modules=1 \
halt_on_error=0 exitcode=0 second_deadlock_stack=1 report_signal_unsafe=0 log_path=$logs/tsan"

build=build/tsan
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORVIK_TSAN=ON -DORVIK_BUILD_BENCH=OFF
cmake --build "$build" --target threaded_tests

tests=0
ctest --test-dir "$build" -L threads --output-on-failure -j2 || tests=$?

# A report is the program's when one of the stacks of its accesses or locks
# starts in the source tree: its first frame outside the sanitizer's runtime
# and the system's headers (standard library, Qt inline code) lies there. A
# process the sanitizer ended on a fatal signal counts as well, wherever.
shopt -s nullglob
summary=$(awk -v root="$root/" '
  function flush() {
    if (!inReport) return
    total++
    if (own) { mine++; printf "%s", text }
    inReport = 0
  }
  /^WARNING: ThreadSanitizer:|ERROR: ThreadSanitizer:/ {
    flush(); inReport = 1; text = ""; leak = /thread leak/; own = /ERROR/; counted = 1; decided = 0
  }
  inReport {
    text = text $0 "\n"
    if ($0 ~ /^  [^ ]/) {  # the line that introduces a stack
      counted = leak || $0 !~ /(created by|created at|allocated by|Location is)/
      decided = 0
    } else if (counted && !decided && $1 ~ /^#[0-9]+$/) {
      if ($0 ~ /libsanitizer|libtsan|\/usr\/include\//) next
      decided = 1
      if (index($0, root) > 0) own = 1
    }
  }
  /^SUMMARY: ThreadSanitizer:/ { flush() }
  END { flush(); printf "ThreadSanitizer: %d reports, %d in the program'"'"'s code\n", total, mine }
' /dev/null "$logs"/tsan.*)
echo "$summary"
mine=$(tail -n1 <<<"$summary" | sed -E 's/.* ([0-9]+) in .*/\1/')
[ "$mine" -eq 0 ] && [ "$tests" -eq 0 ]
