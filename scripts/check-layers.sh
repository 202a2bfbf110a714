#!/usr/bin/env bash
# Fails when a source file includes a header of a folder its layer may not
# use: sideways (one feature folder into another) or upwards. The allowed
# directions are those of docs/architecture.md ("Layers").
set -euo pipefail
cd "$(dirname "$0")/.."

features="login dialogs catalog player download history settings feedback"
declare -A allowed=(
  [core]=""
  [ui]=""
  [store]=""
  [net]="store"
  [window]="ui store"
  [flow]="ui store net window"
  [mainwnd]="ui store net window flow dialogs catalog player download history settings feedback"
  [app]="ui store net window flow mainwnd $features"
  [service]=""
  [tools]="ui store"
)
for feature in $features; do allowed[$feature]="ui store net window flow"; done
# The benchmarks measure any part of the program, with the tests' helpers.
allowed[bench]="${allowed[app]} app tests"

status=0
while IFS= read -r file; do
  folder=${file%%/*}
  [ "$folder" = tests ] && continue  # tests may use anything they test
  [ -n "${allowed[$folder]+set}" ] || { echo "$file: folder \"$folder\" has no layer in scripts/check-layers.sh"; status=1; continue; }
  while IFS= read -r line; do
    included=$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' <<<"${line#*:}")
    [ -n "$included" ] || continue
    target=${included%%/*}
    [ "$target" = "$included" ] && continue  # a header beside the file
    [ "$target" = "$folder" ] && continue
    [ "$target" = core ] && continue  # the log and the thread roles, below every layer
    case " ${allowed[$folder]} " in
      *" $target "*) ;;
      *) echo "$file:${line%%:*}: $folder/ may not include $included"; status=1 ;;
    esac
  done < <(grep -n '#[[:space:]]*include[[:space:]]*"' "$file" || true)
done < <(git ls-files --cached --others --exclude-standard '*.h' '*.cpp' 2>/dev/null || find . -path ./build -prune -o \( -name '*.h' -o -name '*.cpp' \) -print | sed 's#^\./##')

# The UI thread's queue is the runtime's own: the program reaches the UI
# thread through ui/runtime/ui_thread.h.
while IFS= read -r hit; do
  case "$hit" in
    ui/runtime/*|tests/*) ;;
    *) echo "$hit: only ui/runtime/ uses its message queue; use ui/runtime/ui_thread.h"; status=1 ;;
  esac
done < <(git grep --untracked -n '#[[:space:]]*include[[:space:]]*"ui/runtime/message_queue.h"' -- '*.h' '*.cpp' 2>/dev/null || true)

[ $status -eq 0 ] && echo "Every include goes to a layer below or to the same folder."
exit $status
