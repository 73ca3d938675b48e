#!/usr/bin/env bash
# Prepares the runner that executes our shipping i686 binaries on this machine.
#
# This kernel refuses 32-bit code, so wine's 32-bit side runs under qemu's
# i386 user-mode emulator while the 64-bit side (wine64, wineserver) runs
# natively. Everything comes from Debian packages and stays in a cache outside
# the tree, keyed by the wine version and by this script, the trap-number
# library and the prefix script; nothing is installed for i386 system-wide:
#   sysroot/   wine's i386 userland (wine32, libwine and their i386
#              dependencies), fetched with a private apt configuration whose
#              archive entries are the machine's own (scripts/apt-sources.sh)
#              and unpacked with dpkg-deb; a copy of the system's wine64 and
#              a wine-preloader script that hands every 32-bit process to qemu
#   qemu/      qemu-user from the main archive's backports suite, unpacked
#              (bookworm's own qemu 7.2 ignores MAP_FIXED_NOREPLACE and each
#              32-bit wine process then takes minutes to start)
#   libzq-trapno.so  scripts/i686-trapno.c built with gcc -m32
#   prefix/    a booted WoW64 prefix (scripts/wine-prefix.sh), copied by each run
#
#   scripts/setup-i686.sh              set up (idempotent; about 0.1 s when cached)
#   scripts/setup-i686.sh --env        print the runner's variables as export lines
#   scripts/setup-i686.sh --env-for X  the same if X is an i386 program, else nothing
#
# The variables: ZQ_WINE (the wine loader to start programs with) and
# ZQ_WINE_TEMPLATE (the booted prefix that scripts/wine-prefix.sh copies).
#   ZENQO_I686_CACHE  the cache folder (default ~/.cache/zenqo-i686)
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
CACHE=${ZENQO_I686_CACHE:-$HOME/.cache/zenqo-i686}
# Each line says how long setup has been running, so a slow step shows.
log() { printf '[setup-i686] %4ss %s\n' "$SECONDS" "$*" >&2; }
as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

# The i386 userland must be the same wine build as the host's wine64.
wine_version() { dpkg-query -W -f='${Version}' wine64 2>/dev/null; }

runner_dir() {
  local key
  key=$({ wine_version; echo; cat "$ROOT/scripts/setup-i686.sh" "$ROOT/scripts/i686-trapno.c" \
          "$ROOT/scripts/wine-prefix.sh"; } | sha256sum | cut -c1-16)
  echo "$CACHE/runner-$key"
}

print_env() {
  local r; r=$(runner_dir)
  if [ ! -f "$r/.ready" ]; then
    echo "echo 'the i686 runner is not set up: run scripts/setup-i686.sh' >&2; false"
    return 1
  fi
  printf 'export ZQ_WINE=%q ZQ_WINE_TEMPLATE=%q\n' "$r/sysroot/usr/lib/wine/wine64" "$r/prefix"
}

# PE machine field: 014c is i386.
is_i386_pe() {
  local off
  off=$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ') || return 1
  [ -n "$off" ] && [ "$(od -An -tx2 -j$((off + 4)) -N2 "$1" | tr -d ' ')" = 014c ]
}

case ${1:-} in
  --env) print_env; exit ;;
  --env-for) if is_i386_pe "${2:?usage: $0 --env-for <program>}"; then print_env; fi; exit ;;
  "") ;;
  *) sed -n '2,30p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
esac

RUNNER=$(runner_dir)
[ -f "$RUNNER/.ready" ] && exit 0

WINE_VERSION=$(wine_version)
[ -n "$WINE_VERSION" ] || { log "wine64 is not installed (scripts/setup.sh installs it)"; exit 1; }
SECONDS=0

# ---- Host packages: gcc -m32 for the trap-number library ---------------------
HOST_PACKAGES=(gcc-multilib)
missing=()
for p in "${HOST_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  log "installing ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# ---- Private apt configurations ----------------------------------------------
# One for the i386 userland (i386 only, an empty dpkg status so every
# dependency is fetched) and one for qemu from backports (amd64). The state
# and the downloaded packages stay in the cache across runner versions.
. /etc/os-release
codename=${VERSION_CODENAME:?}
entries=$("$ROOT/scripts/apt-sources.sh")
# The main archive: the entry that carries the release's own suite.
main_entry=$(awk -v s="$codename" '$0 ~ "^deb " && ($3 == s || $4 == s) {print; exit}' <<<"$entries")
[ -n "$main_entry" ] || { log "no '$codename' entry in the machine's apt sources"; exit 1; }

# with_arch <arch> <entry>: the entry restricted to one architecture.
with_arch() {
  if [[ $2 == "deb ["* ]]; then echo "deb [arch=$1 ${2#deb [}"; else echo "deb [arch=$1] ${2#deb }"; fi
}

make_apt() {  # <dir> <arch> <sources...>
  local dir=$1 arch=$2; shift 2
  mkdir -p "$dir"/{lists/partial,archives/partial,parts,prefs}
  : >"$dir/status"
  printf '%s\n' "$@" >"$dir/sources.list"
  cat >"$dir/apt.conf" <<EOF
APT::Architecture "$arch";
APT::Architectures { "$arch"; };
APT::Sandbox::User "$(id -un)";
Dir::State "$dir";
Dir::State::Lists "$dir/lists";
Dir::State::status "$dir/status";
Dir::Cache "$dir";
Dir::Cache::archives "$dir/archives";
Dir::Cache::pkgcache "";
Dir::Cache::srcpkgcache "";
Dir::Etc::SourceList "$dir/sources.list";
Dir::Etc::SourceParts "$dir/parts";
Dir::Etc::Preferences "$dir/preferences";
Dir::Etc::PreferencesParts "$dir/prefs";
Debug::NoLocking "true";
APT::Install-Recommends "false";
EOF
}

I386=$CACHE/apt-i386
QEMU_APT=$CACHE/apt-backports
i386_sources=()
while read -r e; do [ -n "$e" ] && i386_sources+=("$(with_arch i386 "$e")"); done <<<"$entries"
# "deb [signed-by=K] URI SUITE ..." -> the same URI, the backports suite.
if [[ $main_entry == "deb ["* ]]; then
  opts=${main_entry#deb [}; opts=${opts%%]*}; rest=${main_entry#*] }
  backports="deb [arch=amd64 $opts] ${rest%% *} $codename-backports main"
else
  rest=${main_entry#deb }
  backports="deb [arch=amd64] ${rest%% *} $codename-backports main"
fi
make_apt "$I386" i386 "${i386_sources[@]}"
make_apt "$QEMU_APT" amd64 "$backports"

apt_i386() { APT_CONFIG=$I386/apt.conf apt-get -q -o Dpkg::Use-Pty=0 "$@"; }
apt_qemu() { APT_CONFIG=$QEMU_APT/apt.conf apt-get -q -o Dpkg::Use-Pty=0 "$@"; }

log "package lists (i386, $codename-backports)"
apt_i386 update >/dev/null &
p1=$!
apt_qemu update >/dev/null
wait $p1

# wine's i386 userland, plus the X libraries winex11 loads at run time.
I386_PACKAGES=(wine32="$WINE_VERSION" libwine="$WINE_VERSION"
  libxrender1 libxrandr2 libxi6 libxcursor1 libxfixes3 libxinerama1 libxcomposite1 libxxf86vm1)

tmp=$RUNNER.tmp
rm -rf "$tmp" && mkdir -p "$tmp/sysroot" "$tmp/qemu"

# "Inst name (version suite [arch])" lines name exactly what is unpacked.
plan=$(apt_i386 -s install "${I386_PACKAGES[@]}" | awk '/^Inst /{v=$3; sub(/^\(/, "", v); print $2, v}')
[ -n "$plan" ] || { log "apt found nothing to fetch"; exit 1; }
log "fetching $(wc -l <<<"$plan") i386 packages and qemu-user"
apt_i386 install --download-only -y "${I386_PACKAGES[@]}" >/dev/null &
p1=$!
(cd "$tmp" && apt_qemu download "qemu-user/$codename-backports" >/dev/null)
wait $p1

deb_file() {  # <dir> <name[:arch]> <version>: the downloaded file apt names name_version_arch.deb
  local name=${2%%:*} ver=${3//:/%3a}
  compgen -G "$1/${name}_${ver}_*.deb" | head -n 1
}

log "unpacking"
manifest=$tmp/manifest
: >"$manifest"
files=()
while read -r name ver; do
  f=$(deb_file "$I386/archives" "$name" "$ver") || { log "missing package file for $name $ver"; exit 1; }
  files+=("$f")
  echo "$name $ver" >>"$manifest"
done <<<"$plan"
qdeb=$(compgen -G "$tmp/qemu-user_*.deb" | head -n 1)
echo "qemu-user $(dpkg-deb -f "$qdeb" Version) (amd64, $codename-backports)" >>"$manifest"
# Unpacking is mostly decompression, and libwine alone is most of it: the
# biggest packages start first, a few at a time, the small ones fill in
# beside them. Of qemu-user only the i386 emulator is taken.
unpack() {
  if [ "$1" = "$qdeb" ]; then
    dpkg-deb --fsys-tarfile "$1" | tar -x -C "$tmp/qemu" ./usr/bin/qemu-i386
  else
    dpkg-deb -x "$1" "$tmp/sysroot"
  fi
}
failed=0
while read -r f; do
  unpack "$f" &
  while [ "$(jobs -rp | wc -l)" -ge 4 ]; do wait -n || failed=1; done
done < <(ls -S "${files[@]}" "$qdeb")
while [ -n "$(jobs -rp)" ]; do wait -n || failed=1; done
[ $failed = 0 ] || { log "unpacking failed"; exit 1; }
rm -f "$qdeb"
if ldd "$tmp/qemu/usr/bin/qemu-i386" | grep -q 'not found'; then
  log "qemu-i386 needs libraries the host does not have:"; ldd "$tmp/qemu/usr/bin/qemu-i386" | grep 'not found' >&2
  exit 1
fi

S=$tmp/sysroot
# The i386 loader's library cache, for qemu's -L view of the sysroot.
mkdir -p "$S/etc"
echo 'include /etc/ld.so.conf.d/*.conf' >"$S/etc/ld.so.conf"
ldconfig -r "$S"

# libwine's install script puts the mingw zlib into the i386 wine DLL folder,
# marked as a wine builtin (user32 does not load without it); same here.
zsrc=$S/usr/i686-w64-mingw32/lib/zlib1.dll
[ -f "$zsrc" ] || zsrc=/usr/i686-w64-mingw32/lib/zlib1.dll
{ head -c 64 "$zsrc"; printf 'Wine builtin DLL'; head -c 16 /dev/zero; tail -c +97 "$zsrc"; } \
  >"$S/usr/lib/i386-linux-gnu/wine/i386-windows/zlib1.dll"

# The trap-number library.
gcc -m32 -O2 -shared -fPIC -Wall -Wextra -o "$tmp/libzq-trapno.so" "$ROOT/scripts/i686-trapno.c" -ldl

# Glue: the system's wine64 started from the sysroot's wine folder finds the
# sysroot's 32-bit loader beside it and restarts each 32-bit process through
# <bindir>/wine-preloader, which here hands it to qemu. The 64-bit DLLs and
# the wineserver are the system's own, so only i686 code is emulated.
W=$S/usr/lib/wine
rm -f "$W/wine-preloader" "$W/wine64" "$W/wineserver" "$W/wine64-preloader"
cp /usr/lib/wine/wine64 "$W/wine64"
ln -s /usr/lib/wine/wineserver "$W/wineserver"
rm -rf "$S/usr/lib/x86_64-linux-gnu/wine"
mkdir -p "$S/usr/lib/x86_64-linux-gnu"
ln -s /usr/lib/x86_64-linux-gnu/wine "$S/usr/lib/x86_64-linux-gnu/wine"
cat >"$W/wine-preloader" <<'EOF'
#!/bin/sh
# Written by scripts/setup-i686.sh: runs wine's 32-bit loader under qemu.
# The runner is <runner>/sysroot/usr/lib/wine/ from here.
r=$(cd "$(dirname "$0")/../../../.." && pwd)
exec "$r/qemu/usr/bin/qemu-i386" -L "$r/sysroot" -E LD_PRELOAD="$r/libzq-trapno.so" "$@"
EOF
chmod +x "$W/wine-preloader"

rm -rf "$RUNNER" && mv "$tmp" "$RUNNER"
trap 'rm -rf "$RUNNER"' ERR

log "booting the WoW64 prefix"
ZQ_WINE=$RUNNER/sysroot/usr/lib/wine/wine64 ZQ_WINE_TEMPLATE= \
  "$ROOT/scripts/wine-prefix.sh" "$RUNNER/prefix" >/dev/null 2>&1
[ -d "$RUNNER/prefix/drive_c/windows/syswow64" ] || { log "the prefix has no 32-bit side"; exit 1; }
trap - ERR
touch "$RUNNER/.ready"
# Older runners (other keys) are no longer used.
find "$CACHE" -mindepth 1 -maxdepth 1 -name 'runner-*' ! -path "$RUNNER" -exec rm -rf {} +
log "ready: $RUNNER"
