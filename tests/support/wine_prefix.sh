#!/usr/bin/env bash
# The Wine prefixes the Windows tests run in, as a Russian Windows (ANSI
# 1251, OEM 866: Wine takes its code pages from the locale):
#   wine_prefix.sh create PREFIX [DPI]   makes PREFIX once (about 15 s),
#                                        without Mono and Gecko, which no
#                                        test needs, with Wine's Tahoma; with
#                                        DPI, its screen has DPI dots per inch
#   wine_prefix.sh stop PREFIX           stops PREFIX's Wine server, so that
#                                        the next program starts one on the
#                                        X display it is given
set -euo pipefail
action="${1:?usage: $0 create|stop PREFIX [DPI]}"
prefix="$(realpath -m "${2:?usage: $0 create|stop PREFIX [DPI]}")"
dpi="${3:-}"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=ru_RU.CP1251 LC_ALL=ru_RU.CP1251

case "$action" in
  create)
    started=""
    if [ ! -f "$prefix/system.reg" ]; then
      echo "Creating the Wine prefix $prefix"
      wineboot -i >/dev/null 2>&1
      started=yes
    fi
    # The native window was drawn for Tahoma: Wine's own Tahoma (fonts-wine),
    # in the prefix's font folder, where Wine looks for a Windows's fonts.
    for font in tahoma.ttf tahomabd.ttf; do
      if [ -f "/usr/share/wine/fonts/$font" ] && [ ! -f "$prefix/drive_c/windows/Fonts/$font" ]; then
        mkdir -p "$prefix/drive_c/windows/Fonts"
        cp "/usr/share/wine/fonts/$font" "$prefix/drive_c/windows/Fonts/"
      fi
    done
    # Wine 8 reads the screen's dots per inch when a program starts, from
    # the user's "LogPixels" (which wins) or the machine's, for the whole
    # prefix.
    if [ -n "$dpi" ] &&
       ! grep -qi "^\"LogPixels\"=dword:$(printf '%08x' "$dpi")" "$prefix/user.reg" 2>/dev/null; then
      wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
        >/dev/null 2>&1 </dev/null
      started=yes
    fi
    # Written to disk when its server ends.
    if [ -n "$started" ]; then wineserver -w; fi
    ;;
  stop)
    wineserver -k >/dev/null 2>&1 || true
    ;;
  *)
    echo "unknown action $action" >&2
    exit 2
    ;;
esac
