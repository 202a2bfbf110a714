#!/usr/bin/env bash
# Fails when a C++ source file of the project is not laid out as .clang-format
# says. Every file is checked, so a change can never bring in an unformatted
# one. Fix with: clang-format -i FILE...
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.h' '*.cpp' 2>/dev/null ||
  find . -path ./build -prune -o \( -name '*.h' -o -name '*.cpp' \) -print)
existing=()
for file in "${files[@]}"; do [ -f "$file" ] && existing+=("$file"); done

if clang-format --dry-run --Werror "${existing[@]}" 2>/dev/null; then
  echo "${#existing[@]} files laid out as .clang-format says."
else
  echo "Not laid out as .clang-format says:" >&2
  for file in "${existing[@]}"; do
    clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || echo "  $file" >&2
  done
  exit 1
fi
