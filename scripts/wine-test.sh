#!/usr/bin/env bash
# Runs one Windows test program under wine64. ./run test prepares one wine
# prefix and one Xvfb display for the whole run and exports them; run by hand,
# the program gets the build's own prefix and a private Xvfb.
# An i686 program runs under the i686 runner (scripts/setup-i686.sh).
set -euo pipefail
exe=$1; shift
exedir=$(cd "$(dirname "$exe")" && pwd)
build=$(dirname "$exedir")
[ -n "${ZQ_WINE:-}" ] || eval "$("$(dirname "$0")/setup-i686.sh" --env-for "$exe")"
wine=${ZQ_WINE:-/usr/lib/wine/wine64}
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
[ -d "$WINEPREFIX" ] || [ -z "${ZQ_WINE_TEMPLATE:-}" ] || "$(dirname "$0")/wine-prefix.sh" "$WINEPREFIX"
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# Deliverables (DLLs the tests load) live in bin/ beside tests/.
export WINEPATH="Z:${build//\//\\}\\bin"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$wine" "$exe" "$@"
fi
# The program's output goes through a file: a wine helper process it starts
# (a service, the desktop) inherits its output handles and may outlive it, and
# holding ctest's pipe it kept a finished test "running" until its time limit.
out=$(mktemp)
trap 'cat "$out"; rm -f "$out"' EXIT
trap 'exit 143' TERM INT
rc=0
# In the background, so a TERM from ctest's time limit ends the wait and the
# output so far is still shown.
"$wine" "$exe" "$@" >"$out" 2>&1 &
wait $! || rc=$?
exit $rc
