#!/usr/bin/env bash
# A screenshot of the Windows window after a real run under Wine: the real
# Vornel.exe with the test engine, the association made by pressing buttons
# (1) and (3), then "Запуск однократно" over a Cyrillic, a Greek and a
# 300-character image, the pages handed back through the shell and the relay.
# Wine keeps file names in the Unix locale's character set, so the run is
# under ru_RU.UTF-8 (its code pages stay 1251 and 866) for the Greek name.
#
# Usage: tools/screenshot-windows-run.sh OUTPUT.png [BUILD_FOLDER]
# BUILD_FOLDER defaults to build-win/ beside this script's folder, whose Wine
# prefix (made by setup.sh) is used. Prints the hot folder's files after the
# run: each image's text, the images deleted.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
shot="${1:?usage: $0 OUTPUT.png [BUILD_FOLDER]}"
build="${2:-$here/build-win}"
programs=(Vornel.exe vornel_ui.dll vornel-test-engine.exe vornel-press-button.exe)
for file in "${programs[@]}"; do
  [ -f "$build/bin/$file" ] || { echo "no $file in $build/bin: build first" >&2; exit 1; }
done

export WINEPREFIX="$build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8
work="$(mktemp -d)"
display_state="$work/xvfb"
cleanup() {
  wine cmd.exe /c "assoc .htm=htmlfile" >/dev/null 2>&1 || true
  "$here/tests/support/xvfb_display.sh" stop "$display_state" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
for file in "${programs[@]}"; do cp "$build/bin/$file" "$work/"; done

hot="$work/Горячая папка для сканов №2"
mkdir -p "$hot"
printf 'Договор поставки №1\r\n' >"$hot/Скан договора.png"
printf 'Ελληνικό κείμενο\r\n' >"$hot/Ελληνικά σελίδα.png"
printf 'Длинный путь\r\n' >"$hot/long $(head -c 245 /dev/zero | tr '\0' x).png"
windows_path() { local path="${1//\//\\}"; echo "Z:$path"; }
{
  printf 'EditDirImg.Text=%s\r\n' "$(windows_path "$hot")"
  printf 'EditCmdFR.Text="%s\\vornel-test-engine.exe" %%ImgF%%\r\n' "$(windows_path "$work")"
  printf 'SpinEditMaxWait.Value=30\r\nCheckBoxDelImg.Checked=1\r\n'
} | iconv -f UTF-8 -t CP1251 >"$work/ops.txt"

"$here/tests/support/xvfb_display.sh" start "$display_state" >/dev/null
DISPLAY="$(cat "$display_state/display")"
export DISPLAY
desktop="/desktop=Vornel,1024x768"
cd "$work"
wine explorer "$desktop" "$(windows_path "$work")\\Vornel.exe" >/dev/null 2>&1 &
pid=$!
press() { wine explorer "$desktop" "$(windows_path "$work")\\vornel-press-button.exe" "$1" >/dev/null 2>&1; }
press "(1)" && sleep 3
press "(3)" && sleep 3
press "Запуск однократно"
# Done when no image is left (each is deleted once its text is whole).
for _ in $(seq 120); do
  [ -z "$(find "$hot" -name '*.png' -print -quit)" ] && break
  sleep 1
done
sleep 2
press --first-tab || true
sleep 2
import -window root -crop 760x740+0+0 "$shot"
wine taskkill /im Vornel.exe >/dev/null 2>&1 || true
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
ls "$hot"
