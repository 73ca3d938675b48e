#!/usr/bin/env bash
# The i686 phase of ./run test: the tests of the win32 build (the binaries we
# ship) under the i686 runner (scripts/setup-i686.sh), with one Xvfb and one
# prefix for the whole phase, as the win64 phase has. Which tests run here and
# which stay on wine64 is cmake/i686-tests.cmake. Extra arguments go to ctest
# (e.g. -R capture). The log is build/win32-ctest.log.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
eval "$("$ROOT/scripts/setup-i686.sh" --env)"
export ZQ_WINE ZQ_WINE_TEMPLATE

n=
for n in $(seq 91 130); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
done
Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=":$n"
export WINEPREFIX="$ROOT/build/win32/wineprefix-run"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done

"$ROOT/scripts/wine-prefix.sh" "$WINEPREFIX"
# The server and wine's services start now, detached from ctest's pipes (see
# start_windows_env in ./run).
/usr/lib/wine/wineserver -p
"$ZQ_WINE" wineboot </dev/null >/dev/null 2>&1 || true

rc=0
ctest --preset win32 "$@" 2>&1 | tee "$ROOT/build/win32-ctest.log" || true
grep -q '100% tests passed' "$ROOT/build/win32-ctest.log" || rc=1
echo "stay on wine64 (cmake/i686-tests.cmake): $(sed -n 's/^set(CTEST_CUSTOM_TESTS_IGNORE \(.*\))$/\1/p' \
  "$ROOT/build/win32/CTestCustom.cmake" 2>/dev/null)"
exit $rc
