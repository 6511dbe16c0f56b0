#!/usr/bin/env bash
# Shared set-up for ./run and ./test: installs what is missing, configures and builds.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

packages=(build-essential cmake ninja-build pkg-config
          qt6-base-dev libgumbo-dev libsodium-dev libpam0g-dev libgtest-dev
          libtesseract-dev libleptonica-dev libmagick++-dev
          xdg-utils file mailcap tesseract-ocr tesseract-ocr-eng tesseract-ocr-rus
          xvfb xauth x11-utils imagemagick fonts-dejavu-core fonts-dejavu-extra
          qt6-translations-l10n
          desktop-file-utils groff-base systemd
          exfatprogs exfat-fuse
          g++-mingw-w64-x86-64-posix wine wine64 googletest locales fonts-wine
          nsis dpkg-dev libz-mingw-w64-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
  else
    echo "Missing packages (run as root to install them): ${missing[*]}" >&2
    exit 1
  fi
fi

cmake -S "$here" -B "$here/build" -G Ninja
cmake --build "$here/build"

# The Windows build, cross-compiled, whose tests run under Wine as a Russian
# Windows: Wine takes its code pages (ANSI 1251, OEM 866) from the locale.
# Names outside CP1251 are tested under ru_RU.UTF-8: the same code pages,
# file names in UTF-8. The Linux programs are tested under ru_RU.CP1251 and
# ru_RU.KOI8-R too: file names in a character set that is not UTF-8.
for charset in CP1251 UTF-8 KOI8-R; do
  if ! locale -a | grep -qix "ru_RU.${charset//-/}"; then
    if [ "$(id -u)" -eq 0 ]; then
      localedef -i ru_RU -f "$charset" "ru_RU.$charset"
    else
      echo "Missing locale ru_RU.$charset (run as root to create it)" >&2
      exit 1
    fi
  fi
done
# The Windows OCR engine's libraries (Tesseract, Leptonica and the image
# libraries), built from Debian's sources once per machine into a cache.
# Where they cannot be had (no source package reachable), the Windows build
# goes without its own engine and says so: its tests and packages then
# leave the engine out.
if ! engineDeps="$("$here/packaging/windows/build-engine-deps.sh")"; then
  echo "setup.sh: the Windows OCR engine's libraries could not be built; the Windows build has no engine of its own" >&2
  engineDeps=""
fi
cmake -S "$here" -B "$here/build-win" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" -DVORNEL_ENGINE_DEPS="$engineDeps"
cmake --build "$here/build-win"
# The Wine prefixes of this build tree, made once: the one of most tests,
# and those whose screens have 120 and 144 dots per inch (Wine reads it for
# the whole prefix) for the window's tests at those sizes.
"$here/tests/support/wine_prefix.sh" create "$here/build-win/wine-prefix"
"$here/tests/support/wine_prefix.sh" create "$here/build-win/wine-prefix-120dpi" 120
"$here/tests/support/wine_prefix.sh" create "$here/build-win/wine-prefix-144dpi" 144
