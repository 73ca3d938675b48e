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

template=$build/rt-wine-template
# Bump when make_template changes, so existing build folders get a new one.
template_version=2
make_template() {
  local new=$template.new
  rm -rf "$new"
  WINEPREFIX=$new "$wine" wineboot -i >/dev/null 2>&1 || true
  # Shell folders pointing into the host's home become private folders.
  find "$new/drive_c/users" -maxdepth 6 -type l -lname '/*' | while read -r link; do
    rm -f "$link" && mkdir -p "$link"
  done
  # Chinese captions: the skin asks for 微软雅黑, which wine maps to the
  # WenQuanYi font of the host (fonts-wqy-microhei). Xvfb runs no window
  # manager, for which wine would wait 2 s at every hide: unmanaged windows.
  local reg=$new/fonts.reg
  printf '\xff\xfe' >"$reg"
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n"微软雅黑"="WenQuanYi Micro Hei"\r\n"Microsoft YaHei"="WenQuanYi Micro Hei"\r\n"SimSun"="WenQuanYi Micro Hei"\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Managed"="N"\r\n' |
    iconv -f UTF-8 -t UTF-16LE >>"$reg"
  WINEPREFIX=$new "$wine" regedit /S "Z:${reg//\//\\}" >/dev/null 2>&1 || true
  WINEPREFIX=$new "$server" -w || true
  rm -f "$reg"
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
