#!/usr/bin/env bash
# Shared set-up for ./run and ./test: installs what is missing, configures and builds.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

packages=(build-essential cmake ninja-build pkg-config
          qt6-base-dev libgumbo-dev libsodium-dev libpam0g-dev libgtest-dev
          libtesseract-dev libleptonica-dev libmagick++-dev
          xdg-utils file mailcap tesseract-ocr tesseract-ocr-eng tesseract-ocr-rus
          xvfb xauth imagemagick fonts-dejavu-core fonts-dejavu-extra
          qt6-translations-l10n
          desktop-file-utils groff-base systemd
          exfatprogs exfat-fuse)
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
