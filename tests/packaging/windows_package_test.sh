#!/usr/bin/env bash
# What a Windows user gets, tried under Wine in a fresh Wine prefix of its
# own: the installer and the portable zip that CPack made in the build tree.
#
#   windows_package_test.sh prefix-create BUILD_DIR   a fresh prefix (fixture)
#   windows_package_test.sh prefix-remove BUILD_DIR   stops its server, removes it
#   windows_package_test.sh installer BUILD_DIR       silent install, one pass of the
#                                                     installed vornel-watch, silent uninstall
#   windows_package_test.sh zip BUILD_DIR             the zip unpacked into a folder with a
#                                                     Cyrillic name and a blank, the same pass
#
# The installer's pass uses the installed engine of the program's own, over a
# rendered page; the zip's pass the build's test engine, which hands its page
# over through the ".htm" association, as an engine of the field does. The
# relay that receives the page is the installed (or unpacked) Vornel.exe.
set -euo pipefail

mode="$1"
build="$(cd "$2" && pwd)"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
installer="$build/Vornel-$version-win64-setup.exe"
zip="$build/Vornel-$version-win64.zip"
state="$build/package-test"
export WINEPREFIX="$state/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# A Russian Windows: ANSI 1251, OEM 866. Wine takes the code page of file
# names and command lines from this locale too, so every name with Cyrillic
# letters is handed to it in CP1251.
export LANG=ru_RU.CP1251 LC_ALL=ru_RU.CP1251
cp1251() { printf '%s' "$1" | iconv -f UTF-8 -t CP1251; }

fail() {
  echo "FAILED: $*" >&2
  exit 1
}
# wine PROGRAM ARGS...: a program of the prefix, its console output in CP1251.
w() { wine "$@" </dev/null; }
# The Windows path of a Linux path (Wine's drive Z:).
winpath() { printf 'Z:%s' "${1//\//\\}"; }

drive_c="$WINEPREFIX/drive_c"
# Undoes the installer test's read-only program folder.
writable() {
  chattr -i "$1" 2>/dev/null || true
  chmod u+w "$1"
}

case "$mode" in
  prefix-create)
    if [ -d "$drive_c/Program Files/Vornel" ]; then writable "$drive_c/Program Files/Vornel"; fi
    rm -rf "$state"
    mkdir -p "$state"
    wineboot -i >/dev/null 2>&1
    wineserver -w
    exit 0
    ;;
  prefix-remove)
    wineserver -k >/dev/null 2>&1 || true
    if [ -d "$drive_c/Program Files/Vornel" ]; then writable "$drive_c/Program Files/Vornel"; fi
    rm -rf "$state"
    exit 0
    ;;
esac

[ -f "$WINEPREFIX/system.reg" ] || fail "no Wine prefix at $WINEPREFIX (the prefix-create fixture)"
user="$(w cmd.exe /c 'echo %USERNAME%' | tr -d '\r\n')"
profile="$drive_c/users/$user"
# The image the pass reads, and what the test engine's page says for it.
image_line="Text of the first page"

# The ".htm" association as cmd.exe's ASSOC reports it, CR LF removed.
htm_association() { w cmd.exe /c 'ASSOC .htm' 2>/dev/null | tr -d '\r\n' || true; }

# The files under a folder, relative to it, sorted, one a line.
files_under() { (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }

expected_files="$(printf '%s\n' README.txt Vornel.exe licences/gumbo.txt licences/mingw-w64.txt \
  vornel-watch.exe vornel_ui.dll | LC_ALL=C sort)"
# The program's own engine, where the build has one, with its language data
# and the licences of what it carries.
own_engine=false
if [ -f "$build/bin/vornel-ocr-engine.exe" ]; then
  own_engine=true
  expected_files="$(printf '%s\n' "$expected_files" vornel-ocr-engine.exe tessdata/eng.traineddata \
    tessdata/rus.traineddata licences/{tesseract,leptonica,libpng,libjpeg-turbo,libtiff,zlib}.txt \
    licences/tessdata-{eng,rus}.txt | LC_ALL=C sort)"
fi

# The association buttons' batch files, written in the OEM code page and run
# by cmd.exe in the working folder: (1) Vornel's file type opening .htm files
# with PROGRAM, (2) the current association saved in "OldAssosHtm.txt", (3)
# .htm files given that type.
make_association() {
  local working_folder_unix="$1" program="$2"
  printf 'FTYPE HtmForVornel="%s" %%%%1\r\n' "$program" | iconv -f CP1251 -t CP866 >"$working_folder_unix/mFTYPE.bat"
  printf 'ASSOC .htm >OldAssosHtm.txt\r\n' >"$working_folder_unix/defASSOC.bat"
  printf 'ASSOC .htm=HtmForVornel\r\n' >"$working_folder_unix/mASSOC.bat"
  local batch
  for batch in mFTYPE.bat defASSOC.bat mASSOC.bat; do
    (cd "$working_folder_unix" && w cmd.exe /c "$batch" >/dev/null 2>&1) || true
  done
  [ "$(htm_association)" = ".htm=HtmForVornel" ] || fail "the association was not made: $(htm_association)"
}

# The user's guide in the program folder: UTF-8 with a byte-order mark and
# CR LF after every line, so that any Notepad shows it, and on the topics a
# user needs, not the developers' README.
check_readme() {
  local readme="$1/README.txt"
  [ "$(head -c 3 "$readme" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "README.txt has no UTF-8 byte-order mark"
  [ "$(tr -cd '\n' <"$readme" | wc -c)" = "$(grep -c $'\r$' "$readme")" ] ||
    fail "README.txt has lines that do not end in CR LF"
  local topic
  for topic in 'Установка' 'Программа распознавания' 'Первая страница' 'Кнопки' 'Другие учётные записи' 'Удаление'; do
    grep -q "$topic" "$readme" || fail "README.txt says nothing under \"$topic\""
  done
  if grep -q '\./test' "$readme"; then fail "README.txt is the developers' README"; fi
}

# One pass of vornel-watch over a hot folder holding one image; settings in
# the working folder. With ENGINE (a Windows path) the image is a rendered
# scan that the engine recognises; without, it is text for the build's test
# engine. Leaves the text's path in $text_file.
run_pass() {
  local watch="$1" working_folder_unix="$2" hot_unix="$3" engine="${4:-}"
  mkdir -p "$hot_unix"
  if [ -n "$engine" ]; then
    convert -density 300 -units PixelsPerInch -background white -fill black -font DejaVu-Sans \
      -pointsize 12 "label:$image_line" -bordercolor white -border 60 -alpha off -type Grayscale \
      "$hot_unix/page1.png"
  else
    engine="$(winpath "$build/bin/vornel-test-engine.exe")"
    printf '%s\r\n' "$image_line" >"$hot_unix/page1.png"
  fi
  printf '%s\r\n' "EditDirImg.Text=$(winpath "$hot_unix")" "EditCmdFR.Text=\"$engine\" %ImgF%" \
    "SpinEditMaxWait.Value=120" >"$working_folder_unix/ops.txt"
  local log
  log="$(w "$watch" --once 2>&1)" || fail "vornel-watch --once failed: $log"
  text_file="$hot_unix/page1.txt"
  [ -f "$text_file" ] || fail "no text beside the image; the run's log: $log"
  grep -q "$image_line" "$text_file" || fail "the text is not the page's: $(cat "$text_file")"
  if [ "$engine" = "$(winpath "$build/bin/vornel-test-engine.exe")" ]; then
    grep -q "Page of page1.png" "$text_file" || fail "the text is not the test engine's: $(cat "$text_file")"
  fi
}

case "$mode" in
  installer)
    [ -f "$installer" ] || fail "no installer at $installer"
    w cmd.exe /c 'ASSOC .htm=UserBrowserHtml' >/dev/null
    w "$installer" /S || fail "the installer ended with status $?"
    program_unix="$drive_c/Program Files/Vornel"
    installed_files="$(printf '%s\nUninstall.exe\ninstalled.txt' "$expected_files" | LC_ALL=C sort)"
    [ "$(files_under "$program_unix")" = "$installed_files" ] ||
      fail "installed files differ: $(files_under "$program_unix")"
    check_readme "$program_unix"
    start_menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Vornel.lnk"
    [ -f "$start_menu" ] || fail "no Start-menu entry"
    strings -a "$start_menu" | grep -q 'Program Files\\Vornel\\Vornel.exe' ||
      fail "the Start-menu entry does not start Vornel.exe"
    uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vornel'
    w reg.exe query "$uninstall_key" /v UninstallString 2>/dev/null | grep -q 'Uninstall.exe' ||
      fail "no entry in Programs and Features"

    # Wine keeps no access rules: the program folder is writable here, as it
    # is for an elevated start on Windows. The installed copy works in the
    # user's folder all the same.
    working_unix="$profile/AppData/Local/vornel"
    hot_unix="$profile/$(cp1251 'Сканы')"
    # Wine links the user's documents to the Linux home: a folder of the
    # prefix's own instead, so that the first start makes its scans folder
    # there.
    documents_unix="$profile/Documents"
    if [ -L "$documents_unix" ]; then rm "$documents_unix"; fi
    mkdir -p "$documents_unix"
    # The first start makes the user's working folder, and "Сканы" in the
    # documents as its hot folder, named in the log.
    first_log="$(w "C:\\Program Files\\Vornel\\vornel-watch.exe" --once 2>&1)" || true
    [ -d "$working_unix" ] || fail "the installed copy made no working folder in %LOCALAPPDATA%"
    [ -d "$documents_unix/$(cp1251 'Сканы')" ] || fail "the first start made no \"Сканы\" in the documents: $first_log"
    grep -q "Создана папка для сканов C:\\\\users\\\\$user\\\\Documents\\\\Сканы" <<<"$first_log" ||
      fail "the first start did not name the scans folder it made: $first_log"
    make_association "$working_unix" "C:\\Program Files\\Vornel\\Vornel.exe"
    if $own_engine; then
      run_pass "C:\\Program Files\\Vornel\\vornel-watch.exe" "$working_unix" "$hot_unix" \
        "C:\\Program Files\\Vornel\\vornel-ocr-engine.exe"
    else
      run_pass "C:\\Program Files\\Vornel\\vornel-watch.exe" "$working_unix" "$hot_unix"
    fi
    [ "$(files_under "$program_unix")" = "$installed_files" ] ||
      fail "the run wrote into the program folder: $(files_under "$program_unix")"

    # What an older version started elevated left in the program folder: the
    # program's own files go with the uninstaller too.
    for own in ops.txt Flag.txt FRCMD.bat FRCMD2.bat mFTYPE.bat defASSOC.bat mASSOC.bat OldAssosHtm.txt Vornel.lock; do
      printf 'left\r\n' >"$program_unix/$own"
    done
    # The user's files, as they are before the uninstaller runs.
    users_files="$( (cd "$profile" && find "$(basename "$hot_unix")" AppData/Local/vornel -type f -exec md5sum {} +) | LC_ALL=C sort)"
    w "C:\\Program Files\\Vornel\\Uninstall.exe" /S || fail "the uninstaller ended with status $?"
    # It runs on from a copy of itself: done when every program has ended.
    wineserver -w
    [ ! -e "$program_unix" ] || fail "left in the program folder: $(files_under "$program_unix")"
    [ ! -e "$start_menu" ] || fail "the Start-menu entry is left"
    if w reg.exe query "$uninstall_key" >/dev/null 2>&1; then fail "the Programs and Features entry is left"; fi
    [ "$(htm_association)" = ".htm=UserBrowserHtml" ] ||
      fail "the saved association is not back: $(htm_association)"
    if w cmd.exe /c 'FTYPE HtmForVornel' 2>/dev/null | grep -q Vornel; then fail "Vornel's file type is left"; fi
    [ "$(cd "$profile" && find "$(basename "$hot_unix")" AppData/Local/vornel -type f -exec md5sum {} + | LC_ALL=C sort)" = "$users_files" ] ||
      fail "the user's files changed"
    ;;

  zip)
    [ -f "$zip" ] || fail "no zip at $zip"
    folder_unix="$state/$(cp1251 'Мои программы')"
    rm -rf "$folder_unix"
    mkdir -p "$folder_unix"
    (cd "$folder_unix" && cmake -E tar xf "$zip")
    [ "$(files_under "$folder_unix")" = "$expected_files" ] ||
      fail "the zip holds other files: $(files_under "$folder_unix")"
    check_readme "$folder_unix"
    # A folder the user may write to is the working folder itself.
    folder="$(winpath "$folder_unix")"
    make_association "$folder_unix" "$folder\\Vornel.exe"
    run_pass "$folder\\vornel-watch.exe" "$folder_unix" "$state/$(cp1251 'Сканы с диска')"
    ;;

  *)
    fail "unknown mode $mode"
    ;;
esac
echo "passed: $mode"
