#!/usr/bin/env bash
# Runs one capture test program on a screen layout of its own:
#   wine-layout.sh <dpi192|twomon|fhd|uhd> <program> [args...]
# It starts a private Xvfb (the first free display from 161 up), shapes it
# (twomon: a 1024 x 768 monitor left of a 1280 x 1024 primary, so the virtual
# screen starts at x = -1024; dpi192: 192 dots per inch), and runs the program
# in a throwaway copy of a booted wine prefix (made once per build folder), so
# it neither needs nor disturbs the shared display and prefix of the test run.
set -euo pipefail
layout=$1; shift
exe=$1; shift
exedir=$(cd "$(dirname "$exe")" && pwd)
build=$(dirname "$exedir")
root=$(cd "$(dirname "$0")/../.." && pwd)
wine=/usr/lib/wine/wine64
server=/usr/lib/wine/wineserver
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

# Without xrandr (package x11-xserver-utils) no second monitor can be made:
# the test reports itself skipped (ctest SKIP_RETURN_CODE 77).
if [ "$layout" = twomon ] && ! command -v xrandr >/dev/null; then
  echo "xrandr not installed: two-monitor layout skipped" >&2
  exit 77
fi

case $layout in
  twomon) screen=2304x1024x24 ;;
  dpi192) screen=1280x800x24 ;;
  fhd) screen=1920x1080x24 ;;
  uhd) screen=3840x2160x24 ;;
  *) echo "unknown layout $layout" >&2; exit 2 ;;
esac

xpid=
box=
cleanup() {
  if [ -n "$box" ]; then
    WINEPREFIX=$box "$server" -k >/dev/null 2>&1 || true
    rm -rf "$box"
  fi
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null || true
}
trap cleanup EXIT

# A display of our own: the first number from 161 whose server starts.
for n in $(seq 161 199); do
  [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 "$screen" -nolisten tcp -noreset >/dev/null 2>&1 &
  xpid=$!
  for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    kill -0 "$xpid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$xpid" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then
    export DISPLAY=:$n
    break
  fi
  xpid=
done
[ -n "$xpid" ] || { echo "no free display" >&2; exit 1; }

if [ "$layout" = twomon ]; then
  xrandr --setmonitor '*PRIMARY' 1280/338x1024/270+1024+0 screen >/dev/null
  xrandr --setmonitor LEFT 1024/270x768/203+0+0 none >/dev/null
fi

# The booted template, once per build folder (bump the version to remake it).
template=$build/capture-wine-template
template_version=1
(
  flock 9
  if [ "$(cat "$template/capture-template-version" 2>/dev/null)" != "$template_version" ]; then
    rm -rf "$template.new"
    "$root/scripts/wine-prefix.sh" "$template.new"
    echo "$template_version" >"$template.new/capture-template-version"
    rm -rf "$template"
    mv "$template.new" "$template"
  fi
) 9>"$build/capture-wine-template.lock"

# The copy shares the system DLLs as hard links; every other file is a real
# copy, so nothing the program writes reaches the template.
box=$(mktemp -d /tmp/zq-capture-box.XXXXXX)
cp -al "$template/." "$box/"
(cd "$template" && find . -type f ! -iregex '.*\.\(dll\|exe\|drv\|sys\|ocx\|cpl\|acm\|tlb\|ax\|ds\|nls\|ttf\|ttc\|otf\|fon\|mui\|com\|vxd\|msstyles\|dll16\|exe16\|mod16\)' -print0) |
  while IFS= read -r -d '' f; do cp --remove-destination -p "$template/$f" "$box/$f"; done
export WINEPREFIX=$box
reg=$box/layout.reg
{
  printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"UseXRandR"="N"\r\n"Managed"="N"\r\n'
  if [ "$layout" = dpi192 ]; then
    printf '\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"LogPixels"=dword:000000c0\r\n'
  fi
} >"$reg"
"$wine" regedit /S "Z:${reg//\//\\}" >/dev/null 2>&1 || true
"$server" -k >/dev/null 2>&1 || true
"$server" -w >/dev/null 2>&1 || true

mkdir -p "$build/artifacts"
rc=0
"$root/scripts/wine-test.sh" "$exe" "$@" || rc=$?
exit $rc
