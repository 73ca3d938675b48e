#!/usr/bin/env bash
# Runs a Findwell test program at 200 %: in a throwaway copy of a wine prefix
# whose LogPixels is 192, on a private Xvfb big enough for the expanded
# window at that size (FINDWELL_DPI_DISPLAY, default :142, or the next free).
set -euo pipefail
exe=$1; shift
exedir=$(cd "$(dirname "$exe")" && pwd)
build=$(dirname "$exedir")
root=$(cd "$(dirname "$0")/../.." && pwd)
wine=/usr/lib/wine/wine64
server=/usr/lib/wine/wineserver
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

n=${FINDWELL_DPI_DISPLAY:-142}
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1600x1200x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=":$n"
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done

template=$build/fw-dpi200-template
(
  flock 9
  if [ ! -e "$template/fw-dpi200-ready" ]; then
    rm -rf "$template.new"
    "$root/scripts/wine-prefix.sh" "$template.new" >/dev/null
    WINEPREFIX=$template.new "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f >/dev/null
    WINEPREFIX=$template.new "$server" -w
    touch "$template.new/fw-dpi200-ready"
    rm -rf "$template"
    mv "$template.new" "$template"
  fi
) 9>"$build/fw-dpi200-template.lock"

box=$(mktemp -d /tmp/fw-dpi200.XXXXXX)
cleanup() {
  WINEPREFIX=$box "$server" -k >/dev/null 2>&1 || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$box"
}
trap cleanup EXIT
# System files are hard links; registry and everything else real copies.
cp -al "$template/." "$box/"
(cd "$template" && find . -type f ! -iregex '.*\.\(dll\|exe\|drv\|sys\|ocx\|cpl\|acm\|tlb\|ax\|ds\|nls\|ttf\|ttc\|otf\|fon\|mui\|com\|vxd\|msstyles\|dll16\|exe16\|mod16\)' -print0) |
  while IFS= read -r -d '' f; do cp --remove-destination -p "$template/$f" "$box/$f"; done
export WINEPREFIX=$box
rc=0
"$root/scripts/wine-test.sh" "$exe" "$@" || rc=$?
exit $rc
