#!/usr/bin/env bash
# scripts/wine-prefix.sh <prefix>: boots a fresh wine prefix and prepares it
# for our tests and demos:
# - the user's shell folders, which wine links into the host's home, become
#   private folders, so nothing a test writes to "the desktop" reaches the host;
# - the Chinese UI font the skins ask for (微软雅黑) maps to the host's
#   WenQuanYi font (fonts-wqy-microhei), so captions render;
# - windows are unmanaged: Xvfb runs no window manager, and wine would wait
#   2 s at every hide for one.
# ZQ_WINE names another wine loader (the i686 runner's, scripts/setup-i686.sh);
# ZQ_WINE_TEMPLATE a prefix this script made before, copied instead of booted.
set -euo pipefail
prefix=${1:?usage: wine-prefix.sh <prefix>}
wine=${ZQ_WINE:-/usr/lib/wine/wine64}
server=/usr/lib/wine/wineserver
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEPREFIX=$prefix

rm -rf "$prefix"
if [ -n "${ZQ_WINE_TEMPLATE:-}" ]; then
  # A WoW64 prefix holds over 1 GB of system DLLs: those are hard links to the
  # template (nothing writes them), every other file a real copy.
  mkdir -p "$prefix"
  cp -al "$ZQ_WINE_TEMPLATE/." "$prefix/"
  (cd "$ZQ_WINE_TEMPLATE" && find . -type f ! -iregex '.*\.\(dll\|exe\|drv\|sys\|ocx\|cpl\|acm\|tlb\|ax\|ds\|nls\|ttf\|ttc\|otf\|fon\|mui\|com\|vxd\|msstyles\|dll16\|exe16\|mod16\)' -print0) |
    while IFS= read -r -d '' f; do cp --remove-destination -p "$ZQ_WINE_TEMPLATE/$f" "$prefix/$f"; done
  exit 0
fi
"$wine" wineboot -i >/dev/null 2>&1 || true
find "$prefix/drive_c/users" -maxdepth 6 -type l -lname '/*' | while read -r link; do
  rm -f "$link" && mkdir -p "$link"
done
reg=$prefix/zenqo-setup.reg
{
  printf '\xff\xfe'
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n"微软雅黑"="WenQuanYi Micro Hei"\r\n"Microsoft YaHei"="WenQuanYi Micro Hei"\r\n"SimSun"="WenQuanYi Micro Hei"\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Managed"="N"\r\n' |
    iconv -f UTF-8 -t UTF-16LE
} >"$reg"
"$wine" regedit /S "Z:${reg//\//\\}" >/dev/null 2>&1 || true
rm -f "$reg"
"$server" -w || true
