#!/usr/bin/env bash
# Kill trials: programs of the project killed with kill -9 at random moments
# while they write (a large stored document, the client's downloads, its
# settings), 200 times each by default, and the counts of what survived.
# Arguments go to orvik-kill-trials: [--trials N] [--only documents|downloads|settings].
# The client runs on Qt's offscreen platform, so no display is needed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

build=build/release
# The trials use the end-to-end tests' harness, so the tests are configured too.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVIK_BUILD_TESTS=ON -DORVIK_BUILD_BENCH=ON
cmake --build "$build" --target orvik-kill-trials
exec "$build/bin/orvik-kill-trials" "$@"
