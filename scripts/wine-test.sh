#!/usr/bin/env bash
# Runs one Windows test program under wine64. ./run test prepares one wine
# prefix and one Xvfb display for the whole run and exports them; run by hand,
# the program gets the build's own prefix and a private Xvfb.
set -euo pipefail
exe=$1; shift
exedir=$(cd "$(dirname "$exe")" && pwd)
build=$(dirname "$exedir")
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# Deliverables (DLLs the tests load) live in bin/ beside tests/.
export WINEPATH="Z:${build//\//\\}\\bin"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" /usr/lib/wine/wine64 "$exe" "$@"
fi
exec /usr/lib/wine/wine64 "$exe" "$@"
