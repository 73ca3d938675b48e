#!/usr/bin/env bash
# Starts ZenqoFixBrowser under wine against a sandbox browser installation.
#   WINEPREFIX=<prefix> repair_tool/demo/sandbox.sh <build>/bin [seconds]
# Inside the prefix it makes an install folder "C:\Zenqo Sandbox\Zenqo Browser"
# (application folder, uninstaller, a filled cache folder) and a profile with
# a Preferences file, points HKCU\Software\Zenqo\Chrome "InstallDir" at it,
# starts the repair tool, waits, saves a screenshot of the window into
# <build>/artifacts/repair_tool_demo.png and closes it. Needs DISPLAY (an
# Xvfb) and a booted prefix, as ./run demo provides.
set -euo pipefail
bin=$(cd "${1:?usage: sandbox.sh <build>/bin [seconds]}" && pwd)
wait_s=${2:-4}
build=$(dirname "$bin")
: "${WINEPREFIX:?set WINEPREFIX to a booted wine prefix}"
: "${DISPLAY:?set DISPLAY (an X server such as Xvfb)}"
export WINEDEBUG=${WINEDEBUG:--all}
wine=/usr/lib/wine/wine64
[ -x "$bin/ZenqoFixBrowser.exe" ] || { echo "no $bin/ZenqoFixBrowser.exe: build the win64 preset" >&2; exit 1; }

drive_c=$WINEPREFIX/drive_c
# Shell folders that wine links into the host's home become private folders,
# so the shortcut repair cannot write into the host's home.
find "$drive_c/users" -maxdepth 6 -type l -lname '/*' | while read -r link; do rm -f "$link" && mkdir -p "$link"; done

install="$drive_c/Zenqo Sandbox/Zenqo Browser"
mkdir -p "$install/Application" "$install/User Data/Default/Cache/Cache_Data"
cp "$bin/ZenqoFixBrowser.exe" "$install/Application/ZenqoFixBrowser.exe"
printf 'MZ' >"$install/uninstall.exe"
printf 'cached' >"$install/User Data/Default/Cache/Cache_Data/f_000001"
user_dir=$(find "$drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n 1)
profile="$user_dir/AppData/Local/ZenqoBrowser/User Data/Default"
mkdir -p "$profile"
printf '{"profile":{"block_third_party_cookies":true,"default_content_settings":{"images":2},"name":"demo"}}' \
  >"$profile/Preferences"

# Registry: the install folder, and the Chinese UI font mapped to WenQuanYi.
reg=$(mktemp --suffix=.reg)
trap 'rm -f "$reg"' EXIT
{
  printf '\xff\xfe'
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Zenqo\\Chrome]\r\n"InstallDir"="C:\\\\Zenqo Sandbox\\\\Zenqo Browser"\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n"微软雅黑"="WenQuanYi Micro Hei"\r\n"Microsoft YaHei"="WenQuanYi Micro Hei"\r\n' |
    iconv -f UTF-8 -t UTF-16LE
} >"$reg"
"$wine" regedit /S "Z:${reg//\//\\}" >/dev/null 2>&1

echo "repair tool: starting against C:\\Zenqo Sandbox\\Zenqo Browser"
"$wine" "$bin/ZenqoFixBrowser.exe" >/dev/null 2>&1 &
app=$!
sleep "$wait_s"
mkdir -p "$build/artifacts"
shot="$build/artifacts/repair_tool_demo.png"
tool="$build/tests/fixbrowser_screenshot.exe"
if [ -f "$tool" ]; then
  "$wine" "$tool" "Z:${shot//\//\\}" --close >/dev/null 2>&1 && echo "repair tool: screenshot $shot" ||
    echo "repair tool: screenshot failed" >&2
fi
for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.2; done
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
echo "repair tool: demo done"
