#!/usr/bin/env bash
# ZenqoCapture overlay benchmark under wine64, at 1920 x 1080 and 3840 x 2160,
# each on a private Xvfb and prefix (screen_capture/tests/wine-layout.sh).
#   bench/screen_capture/run.sh [rounds]      (build folder: $BUILD_DIR or build/win64)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build/win64}
exe=$BUILD/tests/capture_bench.exe
[ -x "$exe" ] || { echo "missing $exe: cmake --build $BUILD --target capture_bench ZenqoCapture" >&2; exit 1; }
for layout in fhd uhd; do
  echo "== ZenqoCapture overlay ($layout)"
  "$ROOT/screen_capture/tests/wine-layout.sh" "$layout" "$exe" "${1:-15}"
done
