#!/usr/bin/env bash
# Holds the code against the layer table of docs/architecture.md ("Layers"):
# - every include goes to the same folder, to a layer below, or to core/;
# - the sub-folder rules: only ui/runtime uses its message queue (the rest
#   reaches the UI thread through ui/runtime/ui_thread.h), ui/runtime knows
#   no ui/automation, the transfer
#   component (download/transfer) knows no window, and the rest of download/
#   reaches it only through its transfer.h;
# - an outside library's headers only where the table lets that library in
#   (Qt DBus only in desktop/);
# - with a build folder as argument, its link graph (link-graph.txt, written
#   by cmake/LinkGraph.cmake): each folder's targets link only what the table
#   allows, and a folder that includes a library's headers links it itself.
# Usage: scripts/check-layers.sh [BUILD_FOLDER]
set -euo pipefail
build=${1:-}
cd "$(dirname "$0")/.."

features="login dialogs catalog player download history settings feedback"
declare -A allowed=(
  [core]=""
  [ui]=""
  [store]=""
  [net]="store"
  [desktop]="store"
  [window]="ui store"
  [flow]="ui store net window"
  [mainwnd]="ui store net window flow desktop dialogs catalog player download history settings feedback"
  [app]="ui store net window flow desktop mainwnd $features"
  [service]=""
  [tools]="ui store"
)
for feature in $features; do allowed[$feature]="ui store net window flow"; done
# The benchmarks measure any part of the program, with the tests' helpers and
# the demo school.
allowed[bench]="${allowed[app]} app tests service"

# Sub-folders that may link less than their folder: the transfer component
# knows no window.
declare -A linkAllowed=([download/transfer]="store net")

# The outside libraries whose use is confined: how their headers start, their
# CMake targets, and the folders that may use them.
# Qt DBus is Qt as well: desktop/ is in both lists, and no other folder may use it.
libraries="curl vlc qt qtdbus sodium httplib"
declare -A headerOf=([curl]="curl/" [vlc]="vlc/" [qt]="Q" [qtdbus]="Q" [sodium]="sodium" [httplib]="httplib")
declare -A targetOf=([curl]="CURL::libcurl" [vlc]="PkgConfig::VLC" [qt]="Qt6::" [qtdbus]="Qt6::DBus"
  [sodium]="PkgConfig::SODIUM" [httplib]="PkgConfig::HTTPLIB")
declare -A usersOf=([curl]="net" [vlc]="player bench" [qt]="ui desktop tools/artwork tools/skinview bench"
  [qtdbus]="desktop" [sodium]="login" [httplib]="service")

# The folder whose rules a path follows: its top folder, or the sub-folder
# that has rules of its own (for includes, or for outside libraries).
unit_of() {
  case $1 in
    download/transfer/*) echo download/transfer ;;
    ui/runtime/*) echo ui/runtime ;;
    tools/*) local rest=${1#tools/}; echo "tools/${rest%%/*}" ;;
    *) echo "${1%%/*}" ;;
  esac
}
library_unit_of() {
  local unit
  unit=$(unit_of "$1")
  echo "${unit%/runtime}"
}

status=0
fail() { echo "$1"; status=1; }

declare -A includedLibraries=()  # "unit library" pairs seen in includes
while IFS= read -r file; do
  folder=${file%%/*}
  unit=$(unit_of "$file")
  libraryUnit=$(library_unit_of "$file")
  [ "$folder" = tests ] && continue  # tests may use anything they test
  [ -n "${allowed[$folder]+set}" ] || { fail "$file: folder \"$folder\" has no layer in scripts/check-layers.sh"; continue; }
  while IFS= read -r line; do
    number=${line%%:*}
    text=${line#*:}
    library=$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<\([^>]*\)>.*/\1/p' <<<"$text")
    if [ -n "$library" ]; then
      for name in $libraries; do
        [[ $library == "${headerOf[$name]}"* ]] || continue
        [ "$name" = qt ] && [[ ! $library =~ ^Q[A-Z] ]] && continue
        [ "$name" = qtdbus ] && [[ ! $library =~ ^Q(t)?DBus ]] && continue
        case " ${usersOf[$name]} " in
          *" $libraryUnit "*) includedLibraries["$libraryUnit $name"]=1 ;;
          *) fail "$file:$number: $libraryUnit/ may not use $name (<$library>)" ;;
        esac
      done
      continue
    fi
    included=$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' <<<"$text")
    [ -n "$included" ] || continue
    target=${included%%/*}
    [ "$target" = "$included" ] && continue  # a header beside the file
    [ "$target" = core ] && continue  # the log and the thread roles, below every layer
    case "$unit:$included" in
      ui/runtime:ui/runtime/message_queue.h) ;;
      *:ui/runtime/message_queue.h)
        fail "$file:$number: the UI thread's queue is the runtime's own; use ui/runtime/ui_thread.h" ;;
      ui/runtime:ui/automation/*) fail "$file:$number: ui/runtime may not include $included (the program opens the channel)" ;;
      download/transfer:ui/* | download/transfer:window/*) fail "$file:$number: the transfer component knows no window ($included)" ;;
      download:download/transfer/*)
        [ "$included" = download/transfer/transfer.h ] ||
          fail "$file:$number: download/ reaches the transfer component only through transfer.h ($included)" ;;
    esac
    [ "$target" = "$folder" ] && continue
    case " ${allowed[$folder]} " in
      *" $target "*) ;;
      *) fail "$file:$number: $folder/ may not include $included" ;;
    esac
  done < <(grep -n '#[[:space:]]*include[[:space:]]*[<"]' "$file" || true)
done < <(git ls-files --cached --others --exclude-standard '*.h' '*.cpp' 2>/dev/null || find . -path ./build -prune -o \( -name '*.h' -o -name '*.cpp' \) -print | sed 's#^\./##')

if [ -n "$build" ]; then
  graph=$build/link-graph.txt
  [ -f "$graph" ] || { echo "$graph: missing (configure the build first)"; exit 1; }
  declare -A folderOfTarget=()
  while read -r folder target _; do folderOfTarget[$target]=$folder; done <"$graph"
  declare -A linkedLibraries=() builtUnits=()
  while read -r folder target linked; do
    folder=${folder%/}
    top=${folder%%/*}
    [ "$top" = tests ] && continue
    [ -n "${allowed[$top]+set}" ] || continue
    linked=${linked#\$<LINK_ONLY:}
    linked=${linked%>}
    unit=$(library_unit_of "$folder/x")
    builtUnits[$unit]=1
    if [ -n "${folderOfTarget[$linked]+set}" ]; then
      other=${folderOfTarget[$linked]}
      otherTop=${other%%/*}
      ruleUnit=$(unit_of "$folder/x")
      if [ -n "${linkAllowed[$ruleUnit]+set}" ]; then
        own=$ruleUnit permitted=${linkAllowed[$ruleUnit]}
      else
        own=$top permitted=${allowed[$top]}
      fi
      [[ $other == "$own" || $other == "$own"/* || $otherTop == core ]] && continue
      case " $permitted " in
        *" $otherTop "*) ;;
        *) fail "$graph: $target ($folder/) may not link $linked ($other/)" ;;
      esac
      continue
    fi
    for name in $libraries; do
      [[ $linked == "${targetOf[$name]}"* ]] || continue
      linkedLibraries["$unit $name"]=1
      case " ${usersOf[$name]} " in
        *" $unit "*) ;;
        *) fail "$graph: $target ($folder/) may not link $linked" ;;
      esac
    done
  done <"$graph"
  for pair in "${!includedLibraries[@]}"; do
    [ -n "${builtUnits[${pair% *}]+set}" ] || continue  # not part of this build (the benchmarks)
    [ -n "${linkedLibraries[$pair]+set}" ] || fail "$pair: uses the library's headers but does not link it"
  done
fi

[ $status -eq 0 ] && echo "Every include and link goes to a layer below or to the same folder."
exit $status
