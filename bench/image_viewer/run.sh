#!/usr/bin/env bash
# Pictoscope benchmark under wine64, on a private Xvfb (:171, 1920 x 1080)
# and a wine prefix of its own (<build>/wineprefix-bench, made once):
#   bench/image_viewer/run.sh [rounds]      (build folder: $BUILD_DIR or build/win64)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(cd "${BUILD_DIR:-$ROOT/build/win64}" && pwd)
exe=$BUILD/tests/pictoscope_bench.exe
[ -x "$exe" ] || { echo "missing $exe: cmake --build $BUILD --target Pictoscope pictoscope_bench" >&2; exit 1; }
display=${PICTOSCOPE_BENCH_DISPLAY:-171}
prefix=$BUILD/wineprefix-bench
server=/usr/lib/wine/wineserver

[ -e "/tmp/.X$display-lock" ] && { echo "display :$display is in use" >&2; exit 1; }
Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xpid=$!
cleanup() {
  WINEPREFIX=$prefix "$server" -k >/dev/null 2>&1 || true
  kill "$xpid" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  sleep 0.1
done
export DISPLAY=:$display
[ -f "$prefix/system.reg" ] || "$ROOT/scripts/wine-prefix.sh" "$prefix"
export WINEPREFIX=$prefix

echo "== Pictoscope: open to first paint of an 8000 x 6000 JPEG against plain GDI+"
"$ROOT/scripts/wine-test.sh" "$exe" "${1:-5}"
