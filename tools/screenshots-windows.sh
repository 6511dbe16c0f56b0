#!/usr/bin/env bash
# Starts the Windows program (Vornel.exe with its vornel_ui.dll) under Wine on
# a virtual X server once per tab and saves a screenshot of each: 0 settings,
# 1 last document ("Htm"), 1.1 last document ("Txt"), 2 help, 3 exit.
#
# Usage: tools/screenshots-windows.sh OUTPUT_FOLDER [BUILD_FOLDER]
# BUILD_FOLDER defaults to build-win/ beside this script's folder, whose Wine
# prefix (made by setup.sh) is used. The program runs from a copy in a
# temporary folder, so that its settings file stays untouched.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:?usage: $0 OUTPUT_FOLDER [BUILD_FOLDER]}"
build="${2:-$here/build-win}"
for file in Vornel.exe vornel_ui.dll; do
  [ -f "$build/bin/$file" ] || { echo "no $file in $build/bin: build first" >&2; exit 1; }
done
mkdir -p "$out"
out="$(cd "$out" && pwd)"

export WINEPREFIX="$build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=ru_RU.CP1251 LC_ALL=ru_RU.CP1251
work="$(mktemp -d)"
display_state="$work/xvfb"
cleanup() {
  "$here/tests/support/xvfb_display.sh" stop "$display_state" || true
  rm -rf "$work"
}
trap cleanup EXIT
cp "$build/bin/Vornel.exe" "$build/bin/vornel_ui.dll" "$work/"
"$here/tests/support/xvfb_display.sh" start "$display_state" >/dev/null
DISPLAY="$(cat "$display_state/display")"
export DISPLAY

settle_seconds="${VORNEL_SCREENSHOT_WAIT:-4}"
for tab in 0 1 1.1 2 3; do
  shot="$out/tab-$tab.png"
  (
    cd "$work"
    # On a desktop of Wine's own, which draws the window's frame and caption
    # (the virtual X server has no window manager to do it).
    VORNEL_SHOW_TAB="$tab" wine explorer "/desktop=Vornel-$tab,1024x768" "$work/Vornel.exe" \
      >/dev/null 2>&1 &
    pid=$!
    sleep "$settle_seconds"
    # The window with its frame, from its top-left corner at 0,0.
    import -window root -crop 760x740+0+0 "$shot"
    # Closed as a user would close it; its desktop goes with it.
    wine taskkill /im Vornel.exe >/dev/null 2>&1 || true
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  )
  echo "$shot"
done
