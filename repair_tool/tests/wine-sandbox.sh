#!/usr/bin/env bash
# Runs one repair-tool test program in a wine prefix of its own, thrown away
# afterwards, so the program may really change HKCU, HKLM, the desktop and the
# profile. A booted template prefix is made once per build folder (about 15 s)
# and each run gets a copy (about 2 s: the system DLLs are hard links, every
# other file a real copy, so nothing the test writes reaches the template).
# The user folders wine links to the host's home are real folders here.
set -euo pipefail
exe=$1; shift
exedir=$(cd "$(dirname "$exe")" && pwd)
build=$(dirname "$exedir")
root=$(cd "$(dirname "$0")/../.." && pwd)
wine=/usr/lib/wine/wine64
server=/usr/lib/wine/wineserver
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# An i686 program gets the i686 runner's wine and its booted prefix.
[ -n "${ZQ_WINE:-}" ] || eval "$("$root/scripts/setup-i686.sh" --env-for "$exe")"

template=$build/rt-wine-template
# Bump when make_template changes, so existing build folders get a new one.
template_version=3
make_template() {
  local new=$template.new
  "$root/scripts/wine-prefix.sh" "$new"
  echo "$template_version" >"$new/rt-template-version"
  rm -rf "$template"
  mv "$new" "$template"
}
(
  flock 9
  [ "$(cat "$template/rt-template-version" 2>/dev/null)" = "$template_version" ] || make_template
) 9>"$build/rt-wine-template.lock"

box=$(mktemp -d /tmp/rt-wine-box.XXXXXX)
cleanup() {
  WINEPREFIX=$box "$server" -k >/dev/null 2>&1 || true
  rm -rf "$box"
}
trap cleanup EXIT
cp -al "$template/." "$box/"
(cd "$template" && find . -type f ! -iregex '.*\.\(dll\|exe\|drv\|sys\|ocx\|cpl\|acm\|tlb\|ax\|ds\|nls\|ttf\|ttc\|otf\|fon\|mui\|com\|vxd\|msstyles\|dll16\|exe16\|mod16\)' -print0) |
  while IFS= read -r -d '' f; do cp --remove-destination -p "$template/$f" "$box/$f"; done

mkdir -p "$build/artifacts"
export ZQ_ARTIFACT_DIR="Z:${build//\//\\}\\artifacts"
export WINEPREFIX=$box
rc=0
"$root/scripts/wine-test.sh" "$exe" "$@" || rc=$?
exit $rc
