#!/usr/bin/env bash
# Installs what a command needs, idempotently, and nothing more:
#   scripts/setup.sh demo   packages for the win64 build and wine; win64 dependencies
#   scripts/setup.sh test   everything `./run test` uses: all packages (Chromium
#                           included), win64 and win32 dependencies, and the
#                           i686 runner (scripts/setup-i686.sh)
#   scripts/setup.sh all    everything but Chromium (the default: build, package,
#                           bench, sanitize, fuzz, demo --i686)
# The Windows dependencies (jsoncpp, pugixml, libcurl with schannel, minizip)
# are static builds from Debian's source packages, cached outside the tree by
# target and version; independent builds run side by side. Each phase prints
# one "[time]" line with its duration.
#   ZENQO_DEPS_CACHE   cache folder (default ~/.cache/zenqo-deps)
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
PROFILE=${1:-all}
case $PROFILE in demo|test|all) ;; *) echo "usage: $0 [demo|test|all]" >&2; exit 2 ;; esac

CACHE=${ZENQO_DEPS_CACHE:-$HOME/.cache/zenqo-deps}
NPROC=$(nproc)
log() { printf '[setup] %s\n' "$*"; }
timing() { printf '[time] %-38s %5ss\n' "$1" "$2"; }

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

# ---- packages ----------------------------------------------------------------
PKG_BASE=(build-essential cmake ninja-build ccache pkg-config dpkg-dev python3 python3-pil openssl
          wine wine64 xvfb xauth x11-xserver-utils fonts-wqy-microhei)
PKG_WIN64=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
           mingw-w64-tools libz-mingw-w64-dev)
PKG_WIN32=(g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686)
PKG_NATIVE=(libjsoncpp-dev libcurl4-openssl-dev libpugixml-dev libminizip-dev zlib1g-dev
            googletest libgtest-dev libbenchmark-dev clang-14 libclang-rt-14-dev)
# The i686 runner's trap-number library is built with gcc -m32.
PKG_RUNNER=(gcc-multilib)
# The tour page is checked in a real browser by the test command only.
PKG_BROWSER=(chromium chromium-driver)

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
  local wanted=("${PKG_BASE[@]}" "${PKG_WIN64[@]}") missing=() p
  case $PROFILE in
    test) wanted+=("${PKG_WIN32[@]}" "${PKG_NATIVE[@]}" "${PKG_RUNNER[@]}" "${PKG_BROWSER[@]}") ;;
    all)  wanted+=("${PKG_WIN32[@]}" "${PKG_NATIVE[@]}" "${PKG_RUNNER[@]}") ;;
  esac
  local installed
  installed=" $(dpkg-query -W -f='${Package} ${Status}\n' "${wanted[@]}" 2>/dev/null |
               awk '/ install ok installed$/ {printf "%s ", $1}' || true)"
  for p in "${wanted[@]}"; do
    [[ $installed == *" $p "* ]] || missing+=("$p")
  done
  local need_update=0
  ensure_deb_src && need_update=1
  # Source indexes are needed for the dependency builds (a fresh machine has none).
  [ -n "$(ls /var/lib/apt/lists/*_Sources* 2>/dev/null | head -n 1)" ] || need_update=1
  if [ ${#missing[@]} -gt 0 ] || [ $need_update = 1 ]; then
    log "apt-get update"
    as_root apt-get update -qq
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    log "installing: ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" \
      >/dev/null
  fi
}

# ---- Windows dependencies -----------------------------------------------------

# Newest source version of a package the archive offers.
src_version() {
  apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/{print $2}' | sort -V | tail -n 1
}

# fetch_source <pkg> <version> <dest>: unpacks the Debian source once into
# dest; builds of both targets may ask at the same time, so it is locked.
fetch_source() {
  local pkg=$1 ver=$2 dest=$3
  mkdir -p "$(dirname "$dest")"
  (
    flock 9
    [ -f "$dest/.unpacked" ] && exit 0
    rm -rf "$dest.tmp" && mkdir -p "$dest.tmp"
    (cd "$dest.tmp" && apt-get source -qq "$pkg=$ver" >/dev/null 2>&1 || apt-get source "$pkg=$ver")
    local dir
    dir=$(find "$dest.tmp" -mindepth 1 -maxdepth 1 -type d | head -n 1)
    rm -rf "$dest" && mv "$dir" "$dest" && rm -rf "$dest.tmp"
    touch "$dest/.unpacked"
  ) 9>"$dest.lock"
}

# Each builder: <triple> <prefix> <build dir> <jobs>; SRC and TOOLCHAIN are set.
build_jsoncpp() {
  cmake -S "$SRC" -B "$3" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$2" \
    -DJSONCPP_WITH_TESTS=OFF -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF -DJSONCPP_WITH_PKGCONFIG_SUPPORT=OFF \
    -DJSONCPP_WITH_CMAKE_PACKAGE=ON -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON -DBUILD_OBJECT_LIBS=OFF \
    -DJSONCPP_WITH_EXAMPLE=OFF
  cmake --build "$3" -j "$4" && cmake --install "$3"
}

build_pugixml() {
  cmake -S "$SRC" -B "$3" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$2" \
    -DBUILD_SHARED_LIBS=OFF -DPUGIXML_BUILD_TESTS=OFF
  cmake --build "$3" -j "$4" && cmake --install "$3"
}

# minizip ships inside zlib's sources (contrib/minizip).
build_minizip() {
  local src="$SRC/contrib/minizip" f
  mkdir -p "$3" "$2/include/minizip" "$2/lib"
  for f in ioapi unzip zip iowin32; do
    "$1-gcc-posix" -O2 -DNOCRYPT -DNOUNCRYPT -I"$src" -c "$src/$f.c" -o "$3/$f.o"
  done
  "$1-ar" rcs "$2/lib/libminizip.a" "$3"/*.o
  cp "$src"/{ioapi.h,unzip.h,zip.h,iowin32.h} "$2/include/minizip/"
}

# libcurl's autoconf build: schannel, static, no optional protocols or
# compression libraries.
build_curl() {
  mkdir -p "$3"
  (cd "$3" && "$SRC/configure" -q --host="$1" CC="$1-gcc-posix" --prefix="$2" \
      --with-schannel --disable-shared --enable-static --without-libpsl --without-zlib \
      --without-brotli --without-zstd --without-nghttp2 --without-libidn2 --disable-ldap \
      --disable-rtsp --disable-dict --disable-telnet --disable-tftp --disable-pop3 --disable-imap \
      --disable-smtp --disable-gopher --disable-mqtt --disable-manual \
    && make -s -j "$4" -C lib && make -s -C lib install && make -s -C include install)
}

# Source package, its version and the folder name of its unpacked source.
dep_source() {
  local v
  case $1 in
    jsoncpp) v=$(src_version libjsoncpp); echo "libjsoncpp $v jsoncpp-$v" ;;
    pugixml) v=$(src_version pugixml); echo "pugixml $v pugixml-$v" ;;
    # The archive's security suite has no zlib source: the main version is pinned.
    minizip) echo "zlib 1:1.2.13.dfsg-1 zlib-1.2.13" ;;
    curl)    v=$(src_version curl); echo "curl $v curl-$v" ;;
  esac
}

# build_dep <dep> <triple> <jobs>: builds one dependency for one target unless
# its stamp (name and source version) is there. Two setups at once (two
# worktrees) take turns by a lock.
build_dep() {
  local dep=$1 t=$2 jobs=$3 pkg ver srcname
  read -r pkg ver srcname <<<"$(dep_source "$dep")"
  [ -n "$ver" ] || { log "$dep: no source version (deb-src entries missing?)"; return 1; }
  local prefix="$CACHE/$t" stamp
  stamp="$CACHE/$t/.$dep-${ver#*:}"
  if [ -f "$stamp" ]; then timing "$t $dep ${ver#*:} (cached)" 0; return 0; fi
  mkdir -p "$CACHE/locks" "$prefix" "$CACHE/src" "$CACHE/build/$t"
  (
    flock 9
    [ -f "$stamp" ] && exit 0
    local start=$SECONDS b="$CACHE/build/$t/$dep" logf="$CACHE/build/$t/$dep.log"
    SRC="$CACHE/src/$srcname"
    fetch_source "$pkg" "$ver" "$SRC"
    case $t in x86_64*) TOOLCHAIN="$ROOT/cmake/toolchain-mingw-x86_64.cmake" ;;
               *)       TOOLCHAIN="$ROOT/cmake/toolchain-mingw-i686.cmake" ;; esac
    rm -rf "$b"
    if ! "build_$dep" "$t" "$prefix" "$b" "$jobs" >"$logf" 2>&1; then
      tail -n 30 "$logf" >&2
      log "FAILED: $t $dep (log: $logf)"
      exit 1
    fi
    touch "$stamp"
    timing "$t $dep ${ver#*:}" $((SECONDS - start))
  ) 9>"$CACHE/locks/$t-$dep.lock"
}

build_windows_deps() {
  local triples=(x86_64-w64-mingw32)
  [ "$PROFILE" = demo ] || triples+=(i686-w64-mingw32)
  # Longest first, as many at once as there are cores, each with its share of
  # them: libcurl is most of the work, the others fit beside it.
  local queue=() dep t
  for dep in curl jsoncpp pugixml minizip; do
    for t in "${triples[@]}"; do queue+=("$dep $t"); done
  done
  local slots=$NPROC
  [ "$slots" -le ${#queue[@]} ] || slots=${#queue[@]}
  local jobs=$(( NPROC / slots )); [ "$jobs" -ge 1 ] || jobs=1
  local running=0 failed=0 item
  for item in "${queue[@]}"; do
    if [ $running -ge "$slots" ]; then
      wait -n || failed=1
      running=$((running - 1))
    fi
    # shellcheck disable=SC2086
    build_dep $item "$jobs" &
    running=$((running + 1))
  done
  while [ $running -gt 0 ]; do
    wait -n || failed=1
    running=$((running - 1))
  done
  return $failed
}

phase() {  # phase <name> <command...>
  local name=$1 start=$SECONDS; shift
  "$@"
  timing "$name" $((SECONDS - start))
}

# Test runners beyond wine64, for the test command (and all): each runner's
# own setup script is one line here, timed like the rest.
setup_runners() {
  "$ROOT/scripts/setup-i686.sh"   # the shipping i686 build under qemu (cached)
}

phase "setup: packages ($PROFILE)" install_packages
phase "setup: Windows dependencies" build_windows_deps
[ "$PROFILE" = demo ] || phase "setup: test runners" setup_runners
log "done"
