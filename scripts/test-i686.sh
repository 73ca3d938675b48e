#!/usr/bin/env bash
# The i686 phase of ./run test: the tests of the win32 build (the binaries we
# ship) under the i686 runner (scripts/setup-i686.sh). Which tests run here and
# which stay on wine64 is cmake/i686-tests.cmake.
#
# Emulated code is CPU-bound in one qemu process at a time, so one ctest run
# keeps one core busy; the tests run in two lanes side by side, each with its
# own Xvfb display, prefix and wineserver (tests drive their windows with real
# input, which needs a display of their own). A lane takes whole components,
# so each fixture (a loopback server on its own port) lives in one lane.
#   scripts/test-i686.sh               both lanes; the log is build/win32-ctest.log
#   scripts/test-i686.sh <ctest args>  one lane with those arguments (e.g. -R capture)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
eval "$("$ROOT/scripts/setup-i686.sh" --env)"
export ZQ_WINE ZQ_WINE_TEMPLATE
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# Test name prefixes per lane, about equal in time under emulation (measured;
# README, "The shipping i686 build").
LANE_A='^(zq_common|skinkit|fetchwell|pickwell|pictoscope|fixbrowser|zqhost)_'
LANE_B='^(findwell|capture)_'

PIDS=()
cleanup() {
  local p
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
}
trap cleanup EXIT

# lane <name> <ctest args...>: a free display, a fresh prefix copied from the
# runner's template, the server and wine's services started detached from
# ctest's pipes (see start_windows_env in ./run), then ctest.
lane() {
  local name=$1 n log="$ROOT/build/win32-ctest-$1.log"
  shift
  exec 9>"$ROOT/build/.i686-display.lock"
  flock 9
  for n in $(seq 91 130); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
  done
  Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  local xvfb=$!
  export DISPLAY=":$n" WINEPREFIX="$ROOT/build/win32/wineprefix-run-$name"
  trap "/usr/lib/wine/wineserver -k >/dev/null 2>&1; kill $xvfb 2>/dev/null" EXIT
  trap 'exit 143' TERM INT
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  flock -u 9
  exec 9>&-
  "$ROOT/scripts/wine-prefix.sh" "$WINEPREFIX"
  /usr/lib/wine/wineserver -p
  "$ZQ_WINE" wineboot </dev/null >/dev/null 2>&1 || true
  ctest --preset win32 "$@" >"$log" 2>&1 || true
}

mkdir -p "$ROOT/build"
rm -f "$ROOT"/build/win32-ctest-*.log
if [ $# -gt 0 ]; then
  lane one "$@" &
  PIDS+=($!)
else
  lane a -R "$LANE_A" &
  PIDS+=($!)
  lane b -R "$LANE_B" &
  PIDS+=($!)
fi
wait
PIDS=()

# One log for the summary and the per-group times: each lane's, one after the other.
rc=0
: >"$ROOT/build/win32-ctest.log"
for f in "$ROOT"/build/win32-ctest-*.log; do
  printf '\n=== lane %s\n' "$(basename "$f" .log | sed 's/^win32-ctest-//')" >>"$ROOT/build/win32-ctest.log"
  cat "$f" >>"$ROOT/build/win32-ctest.log"
  grep -q '100% tests passed' "$f" || rc=1
done
passed=$(grep -hE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed' "$ROOT"/build/win32-ctest-*.log | wc -l)
total=$(grep -hE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: ' "$ROOT"/build/win32-ctest-*.log | wc -l)
[ "$total" -gt 0 ] && [ "$passed" = "$total" ] || rc=1
echo "i686 summary: $passed of $total tests passed in $(ls "$ROOT"/build/win32-ctest-*.log | wc -l) lane(s)" \
  >>"$ROOT/build/win32-ctest.log"
cat "$ROOT/build/win32-ctest.log"
echo "stay on wine64 (cmake/i686-tests.cmake): $(sed -n 's/^set(CTEST_CUSTOM_TESTS_IGNORE \(.*\))$/\1/p' \
  "$ROOT/build/win32/CTestCustom.cmake" 2>/dev/null)"
exit $rc
