#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UBSan and runs every test headless;
# then runs each fuzz target briefly (ORVIK_FUZZ_SECONDS, default 20), the
# tests of threaded code with ThreadSanitizer, and builds and checks the
# Debian package.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

build=build/sanitize
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DORVIK_SANITIZE=ON -DORVIK_WERROR="$werror" -DORVIK_BUILD_BENCH=OFF
cmake --build "$build"

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR
XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
# Qt and fontconfig keep a few caches for the life of the process.
export ASAN_OPTIONS=detect_leaks=0
export UBSAN_OPTIONS=print_stacktrace=1
ctest --test-dir "$build" --output-on-failure -j2

# The fuzzers look for leaks as well, which the suite above leaves to its own checks.
env -u ASAN_OPTIONS scripts/fuzz.sh "${ORVIK_FUZZ_SECONDS:-20}"
scripts/tsan.sh
scripts/package.sh
scripts/check-package.sh
