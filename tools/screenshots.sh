#!/usr/bin/env bash
# Starts the interactive program under a virtual X server (xvfb-run) once per
# tab and saves a screenshot of each: 0 settings, 1 last document ("Htm"),
# 1.1 last document ("Txt"), 2 help, 3 exit; and once more with the hot
# folder's chooser open ("picker").
#
# Usage: tools/screenshots.sh OUTPUT_FOLDER [BUILD_FOLDER]
# BUILD_FOLDER defaults to build/ beside this script's folder. The program
# runs from a copy in a temporary folder, with a temporary home, so that its
# settings file and the user's configuration stay untouched.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:?usage: $0 OUTPUT_FOLDER [BUILD_FOLDER]}"
build="${2:-$here/build}"
program="$build/bin/Vornel"
[ -x "$program" ] || { echo "no program at $program: build first" >&2; exit 1; }
mkdir -p "$out"
out="$(cd "$out" && pwd)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/Vornel"
mkdir -p "$work/home"

settle_seconds="${VORNEL_SCREENSHOT_WAIT:-3}"
for tab in 0 1 1.1 2 3 picker; do
  shot="$out/tab-$tab.png"
  picker=0
  if [ "$tab" = picker ]; then picker=1; fi
  (
    cd "$work"
    HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
    VORNEL_SHOW_TAB="$tab" VORNEL_SHOW_FOLDER_PICKER="$picker" QT_QPA_PLATFORM=xcb \
      xvfb-run -a -s "-screen 0 1024x768x24" \
      sh -c '"$1" & pid=$!; sleep "$2"; import -window root "$3"; kill "$pid"; { wait "$pid"; } 2>/dev/null || true' \
        sh "$work/Vornel" "$settle_seconds" "$shot"
  )
  echo "$shot"
done
