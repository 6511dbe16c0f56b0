#!/usr/bin/env bash
# Builds the libraries of the Windows OCR engine (Tesseract, Leptonica,
# libtiff, libpng, libjpeg-turbo) as static mingw-w64 libraries from
# Debian's own source packages, and prints the folder they are installed in.
# zlib comes from Debian's libz-mingw-w64-dev. The build is kept in a cache
# folder outside the checkout, named after the source versions, the
# compiler and the recipe below, so that it is made once per machine. A
# build cut short goes on where it stopped the next time.
#
# Needs root the first time on a machine whose apt sources have no deb-src
# entry: one is derived from the existing entries of the same release.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
sourcePackages=(libjpeg-turbo libpng1.6 tiff leptonlib tesseract)
host=x86_64-w64-mingw32
jobs=2
# Raised whenever the options of a build below change, so that the libraries
# are built again with them.
recipe=1

log() { echo "build-engine-deps: $*" >&2; }

# The release's codename: the deb-src entry is for the same release.
codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"

# True when apt knows the sources of every package we build.
sources_known() {
  local package
  for package in "${sourcePackages[@]}"; do
    # Read whole: grep -q would end the pipe early, a failure under pipefail.
    apt-cache showsrc --only-source "$package" 2>/dev/null | grep -c '^Version:' >/dev/null || return 1
  done
}

# Writes a deb-src entry for each enabled deb entry of this release, copied
# from the machine's own apt sources (deb822 files, then the one-line form).
add_deb_src() {
  local list=/etc/apt/sources.list.d/vornel-deb-src.sources
  local file
  : >"$list.new"
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -e "$file" ] || continue
    [ "$file" = "$list" ] && continue
    awk -v codename="$codename" '
      function flush() {
        if (stanza != "" && isDeb && ofRelease && enabled) print stanza "\n"
        stanza = ""; isDeb = 0; ofRelease = 0; enabled = 1
      }
      BEGIN { enabled = 1 }
      /^[[:space:]]*$/ { flush(); next }
      /^#/ { next }
      /^Types:/ { isDeb = ($0 ~ /[[:space:]]deb([[:space:]]|$)/); $0 = "Types: deb-src" }
      /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == codename || index($i, codename "-") == 1) ofRelease = 1 }
      /^Enabled:[[:space:]]*no/ { enabled = 0 }
      { stanza = stanza (stanza == "" ? "" : "\n") $0 }
      END { flush() }' "$file" >>"$list.new"
  done
  if [ -f /etc/apt/sources.list ]; then
    awk -v codename="$codename" '
      $1 == "deb" {
        for (i = 2; i <= NF; i++) if ($i ~ /^[a-z+]+:/) { suite = $(i + 1); break }
        if (suite == codename || index(suite, codename "-") == 1) { $1 = "deb-src"; print }
      }' /etc/apt/sources.list >/etc/apt/sources.list.d/vornel-deb-src.list
    [ -s /etc/apt/sources.list.d/vornel-deb-src.list ] || rm -f /etc/apt/sources.list.d/vornel-deb-src.list
  fi
  if [ -s "$list.new" ]; then mv "$list.new" "$list"; else rm -f "$list.new"; fi
  log "added deb-src entries for $codename; apt-get update"
  apt-get update -q >&2
}

if ! sources_known; then
  if [ "$(id -u)" -ne 0 ]; then
    log "apt has no deb-src entry for $codename (run as root to add one)"
    exit 1
  fi
  add_deb_src
  sources_known || { log "the sources of ${sourcePackages[*]} cannot be found"; exit 1; }
fi

# The source versions apt knows of each package, newest first: the newest
# one that can be fetched is built (a mirror may lack a security update's
# sources). They, the compiler and the recipe name the build.
source_versions() {
  apt-cache showsrc --only-source "$1" | awk '/^Version:/ { print $2 }' | sort -rVu
}
versions="$(for package in "${sourcePackages[@]}"; do
  echo "$package" $(source_versions "$package")
done)"
compiler="$($host-g++-posix --version | head -n 1)"
zlib="$(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)"
key="$(printf '%s\n' "$versions" "$compiler" "$zlib" "$recipe" | sha256sum | cut -c1-16)"
cache="${VORNEL_WIN_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vornel/win-deps}"
root="$cache/$key"
prefix="$root/prefix"
mkdir -p "$cache"

# One build at a time per cache: a second caller waits and then finds it made.
exec 9>"$cache/lock"
flock 9
if [ -f "$root/done" ]; then
  echo "$prefix"
  exit 0
fi

log "building into $root"
start=$SECONDS
mkdir -p "$root/src" "$prefix"
fetch() {
  local package="$1" version
  for version in $(source_versions "$package"); do
    (cd "$root/src" && apt-get source -q --only-source "$package=$version" >&2) && return 0
    log "$package $version could not be fetched; trying the one before"
    rm -rf "$root/src/${package}"[_-]*
  done
  log "no source of $package could be fetched"
  exit 1
}
if [ ! -f "$root/fetched" ]; then
  rm -rf "$root/src"/*
  for package in "${sourcePackages[@]}"; do fetch "$package"; done
  touch "$root/fetched"
fi

# The project's cross toolchain, which also finds what is built here.
cat >"$root/toolchain.cmake" <<EOF
include("$(cd "$here/../.." && pwd)/cmake/mingw-w64-x86_64.cmake")
list(APPEND CMAKE_FIND_ROOT_PATH "$prefix")
EOF

source_dir() { find "$root/src" -maxdepth 1 -mindepth 1 -type d -name "$1-*" | head -n 1; }

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

build() {
  local name="$1" source="$2"
  shift 2
  [ -f "$root/built-$name" ] && return 0
  log "$name"
  cmake -S "$source" -B "$root/build/$name" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$root/toolchain.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON "${launcher[@]}" "$@" >"$root/build-$name.log" 2>&1 ||
    { tail -n 40 "$root/build-$name.log" >&2; exit 1; }
  { cmake --build "$root/build/$name" -j "$jobs" && cmake --install "$root/build/$name"; } \
    >>"$root/build-$name.log" 2>&1 || { tail -n 40 "$root/build-$name.log" >&2; exit 1; }
  touch "$root/built-$name"
}

build jpeg "$(source_dir libjpeg-turbo)" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
  -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
build png "$(source_dir libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF
build tiff "$(source_dir tiff)" -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF \
  -Dtiff-docs=OFF -Dcxx=OFF -Djbig=OFF -Dlzma=OFF -Dzstd=OFF -Dwebp=OFF -Dlerc=OFF \
  -Dlibdeflate=OFF -Djpeg=ON -Dzlib=ON -Dold-jpeg=OFF -Djpeg12=OFF
# Leptonica 1.82 looks for GIF and WebP on its own: neither of them is
# wanted (a scan is JPEG, TIFF, PNG or BMP). Both WebP folders are given
# the same value so that its search adds no missing folder to the target.
build leptonica "$(source_dir leptonlib)" -DSW_BUILD=OFF -DBUILD_PROG=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GIF=ON -DWEBP_INCLUDE_DIR="$prefix/include" \
  -DWEBPMUX_INCLUDE_DIR="$prefix/include"
# Tesseract's command-line program links "Ws2_32" by its Windows name; the
# cross linker looks names up case by case, so that name is given here too.
mkdir -p "$root/link"
ln -sf "/usr/$host/lib/libws2_32.a" "$root/link/libWs2_32.a"
build tesseract "$(source_dir tesseract)" -DCMAKE_EXE_LINKER_FLAGS="-L$root/link" -DSW_BUILD=OFF -DBUILD_TRAINING_TOOLS=OFF \
  -DBUILD_TESTS=OFF -DOPENMP_BUILD=OFF -DDISABLE_CURL=ON -DDISABLE_ARCHIVE=ON \
  -DGRAPHICS_DISABLED=ON -DENABLE_LTO=OFF -DLeptonica_DIR="$prefix/lib/cmake/leptonica"

# The sources and objects are not needed again; the logs and the prefix are.
rm -rf "$root/src" "$root/build" "$root/link" "$root/fetched" "$root"/built-*
touch "$root/done"
log "built in $((SECONDS - start)) s"
echo "$prefix"
