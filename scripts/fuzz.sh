#!/usr/bin/env bash
# Builds the libFuzzer targets of the readers of outside input (clang, with
# AddressSanitizer and UBSan) into build/fuzz and runs each for SECONDS
# (default 600) on a scratch copy of its seeds in tests/fuzz/corpus/, so the
# repository never receives the inputs the fuzzer finds. Prints one line per
# target; a crash, leak, timeout or broken check is kept in
# build/fuzz/findings/TARGET/ and makes the script fail.
#   scripts/fuzz.sh [SECONDS_PER_TARGET]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
scripts/install-deps.sh clang libclang-rt-14-dev

targets=(documents service_answer catalog_pages lesson_record skin_markup automation_request server_answer resume_records)
build=build/fuzz
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORVIK_SANITIZE=ON -DORVIK_BUILD_FUZZ=ON -DORVIK_BUILD_TESTS=OFF -DORVIK_BUILD_BENCH=OFF >/dev/null
nice cmake --build "$build" --target "${targets[@]/%/_fuzz}"

export QT_QPA_PLATFORM=offscreen
# The document target writes and flushes files; in memory it runs ten times
# as fast as on a disk.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
export UBSAN_OPTIONS=print_stacktrace=1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root=$PWD
failed=0
for target in "${targets[@]}"; do
  findings="$root/$build/findings/$target"
  log="$root/$build/logs/$target.log"
  mkdir -p "$findings" "$(dirname "$log")"
  cp -r "tests/fuzz/corpus/$target" "$scratch/$target"
  # Absolute paths: a target may change its working directory.
  status=0
  start=$SECONDS
  nice "$build/bin/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$scratch/$target" >"$log" 2>&1 || status=$?
  elapsed=$((SECONDS - start))
  runs=$(grep -a -o 'number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
  cov=$(grep -a -o 'cov: [0-9]*' "$log" | tail -n 1 | grep -o '[0-9]*$' || echo 0)
  artifact=$(grep -a -o 'Test unit written to .*' "$log" | tail -n 1 | sed 's/Test unit written to //' || true)
  if [ "$status" -eq 0 ] && [ -z "$artifact" ]; then
    echo "$target: $elapsed s, $runs runs, cov: $cov, no finding"
  else
    echo "$target: $elapsed s, $runs runs, cov: $cov, FINDING ${artifact:-(exit $status)}; log $log"
    failed=1
  fi
done
exit $failed
