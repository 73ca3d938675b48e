#!/usr/bin/env bash
# Installs everything the build and the tests need, idempotently:
# Debian packages (toolchains, wine64, Xvfb, native -dev libraries), then
# static Windows builds of jsoncpp, pugixml, libcurl (schannel) and minizip
# from Debian's source packages, cached outside the tree by target and version.
set -euo pipefail

CACHE=${ZENQO_DEPS_CACHE:-$HOME/.cache/zenqo-deps}
JOBS=$(nproc)
log() { printf '[setup] %s\n' "$*"; }
ROOT=$(cd "$(dirname "$0")/.." && pwd)

APT_PACKAGES=(
  build-essential cmake ninja-build pkg-config dpkg-dev python3 python3-pil openssl
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix
  mingw-w64-tools binutils-mingw-w64-x86-64 binutils-mingw-w64-i686 libz-mingw-w64-dev
  wine wine64 xvfb xauth x11-apps x11-xserver-utils fonts-wqy-microhei
  libjsoncpp-dev libcurl4-openssl-dev libpugixml-dev libminizip-dev zlib1g-dev
  googletest libgtest-dev libbenchmark-dev clang-14 libclang-rt-14-dev
)

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

# Source entries mirror the machine's own binary entries (same URIs, suites,
# components and keys), so setup works on any mirror. The file keeps the name
# earlier setups used, so it is replaced in place rather than duplicated.
# Returns 0 when the file changed (apt's lists need an update).
ensure_deb_src() {
  local f=/etc/apt/sources.list.d/zenqo-deb-src.sources want
  want=$("$ROOT/scripts/apt-sources.sh" --src | awk '
    {
      key = ""
      if ($2 ~ /^\[signed-by=/) { key = substr($2, 12, length($2) - 12); $2 = ""; $0 = $0; }
      printf "%sTypes: deb-src\nURIs: %s\nSuites: %s\n", (NR > 1 ? "\n" : ""), $2, $3
      if (NF > 3) { c = $4; for (i = 5; i <= NF; i++) c = c " " $i; print "Components: " c }
      if (key != "") print "Signed-By: " key
    }')
  if [ -z "$want" ]; then
    log "no enabled deb entries in the apt sources: cannot add deb-src entries" >&2
    return 1
  fi
  [ -f "$f" ] && [ "$(cat "$f")" = "$want" ] && return 1
  log "deb-src entries from the machine's apt sources -> $f"
  printf '%s\n' "$want" | as_root tee "$f" >/dev/null
  return 0
}

install_packages() {
  local missing=()
  for p in "${APT_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  local need_update=0
  ensure_deb_src && need_update=1
  if [ ${#missing[@]} -gt 0 ] || [ $need_update = 1 ]; then
    log "apt-get update"
    as_root apt-get update -qq
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    log "installing: ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# Newest source version of a package the archive offers.
src_version() {
  apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/{print $2}' | sort -V | tail -n 1
}

# fetch_source <pkg> <version> <dest>: unpacks the Debian source once into dest.
fetch_source() {
  local pkg=$1 ver=$2 dest=$3
  [ -f "$dest/.unpacked" ] && return 0
  rm -rf "$dest.tmp" && mkdir -p "$dest.tmp"
  (cd "$dest.tmp" && apt-get source -qq "$pkg=$ver" >/dev/null 2>&1 || apt-get source "$pkg=$ver")
  local dir
  dir=$(find "$dest.tmp" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  rm -rf "$dest" && mv "$dir" "$dest" && rm -rf "$dest.tmp"
  touch "$dest/.unpacked"
}

build_jsoncpp() {  # <triple> <prefix> <srcroot>
  local t=$1 prefix=$2 ver; ver=$(src_version libjsoncpp)
  local stamp="$prefix/.jsoncpp-$ver"; [ -f "$stamp" ] && return 0
  log "$t: jsoncpp $ver"
  fetch_source libjsoncpp "$ver" "$3/jsoncpp-$ver"
  local b="$CACHE/build/$t/jsoncpp"; rm -rf "$b"
  cmake -S "$3/jsoncpp-$ver" -B "$b" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DJSONCPP_WITH_TESTS=OFF -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF -DJSONCPP_WITH_PKGCONFIG_SUPPORT=OFF \
    -DJSONCPP_WITH_CMAKE_PACKAGE=ON -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON -DBUILD_OBJECT_LIBS=OFF \
    -DJSONCPP_WITH_EXAMPLE=OFF >/dev/null
  cmake --build "$b" -j "$JOBS" >/dev/null && cmake --install "$b" >/dev/null
  touch "$stamp"
}

build_pugixml() {
  local t=$1 prefix=$2 ver; ver=$(src_version pugixml)
  local stamp="$prefix/.pugixml-$ver"; [ -f "$stamp" ] && return 0
  log "$t: pugixml $ver"
  fetch_source pugixml "$ver" "$3/pugixml-$ver"
  local b="$CACHE/build/$t/pugixml"; rm -rf "$b"
  cmake -S "$3/pugixml-$ver" -B "$b" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DPUGIXML_BUILD_TESTS=OFF >/dev/null
  cmake --build "$b" -j "$JOBS" >/dev/null && cmake --install "$b" >/dev/null
  touch "$stamp"
}

build_minizip() {
  # minizip ships inside zlib's sources (contrib/minizip); the archive's
  # security suite has no zlib source, so the main-archive version is pinned.
  local t=$1 prefix=$2 ver=1:1.2.13.dfsg-1
  local stamp="$prefix/.minizip-1.2.13.dfsg-1"; [ -f "$stamp" ] && return 0
  log "$t: minizip (zlib $ver)"
  fetch_source zlib "$ver" "$3/zlib-1.2.13"
  local src="$3/zlib-1.2.13/contrib/minizip" b="$CACHE/build/$t/minizip"
  rm -rf "$b" && mkdir -p "$b" "$prefix/include/minizip" "$prefix/lib"
  for f in ioapi unzip zip iowin32; do
    "$t-gcc-posix" -O2 -DNOCRYPT -DNOUNCRYPT -I"$src" -c "$src/$f.c" -o "$b/$f.o"
  done
  "$t-ar" rcs "$prefix/lib/libminizip.a" "$b"/*.o
  cp "$src"/{ioapi.h,unzip.h,zip.h,iowin32.h} "$prefix/include/minizip/"
  touch "$stamp"
}

build_curl() {
  local t=$1 prefix=$2 ver; ver=$(src_version curl)
  local stamp="$prefix/.curl-$ver"; [ -f "$stamp" ] && return 0
  log "$t: curl $ver (schannel, static; a few minutes)"
  fetch_source curl "$ver" "$3/curl-$ver"
  local b="$CACHE/build/$t/curl"; rm -rf "$b" && mkdir -p "$b"
  (cd "$b" && "$3/curl-$ver/configure" -q --host="$t" CC="$t-gcc-posix" --prefix="$prefix" \
      --with-schannel --disable-shared --enable-static --without-libpsl --without-zlib \
      --without-brotli --without-zstd --without-nghttp2 --without-libidn2 --disable-ldap \
      --disable-rtsp --disable-dict --disable-telnet --disable-tftp --disable-pop3 --disable-imap \
      --disable-smtp --disable-gopher --disable-mqtt --disable-manual >/dev/null \
    && make -s -j "$JOBS" -C lib >/dev/null && make -s -C lib install >/dev/null \
    && make -s -C include install >/dev/null)
  touch "$stamp"
}

build_windows_deps() {
  local root; root=$(cd "$(dirname "$0")/.." && pwd)
  mkdir -p "$CACHE/src"
  for t in x86_64-w64-mingw32 i686-w64-mingw32; do
    local prefix="$CACHE/$t"; mkdir -p "$prefix"
    case $t in x86_64*) TOOLCHAIN="$root/cmake/toolchain-mingw-x86_64.cmake";;
                 *)     TOOLCHAIN="$root/cmake/toolchain-mingw-i686.cmake";; esac
    build_jsoncpp "$t" "$prefix" "$CACHE/src"
    build_pugixml "$t" "$prefix" "$CACHE/src"
    build_minizip "$t" "$prefix" "$CACHE/src"
    build_curl "$t" "$prefix" "$CACHE/src"
  done
}

install_packages
build_windows_deps
log "done"
