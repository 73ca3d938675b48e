#!/usr/bin/env bash
# Builds win32 and win64 and zips, per target, the six components, their
# public headers and the page for embedders:
#   dist/zenqo-components-<version>-win32.zip and -win64.zip
# Settings (environment): ZENQO_VERSION (default: date and commit),
# BUILD_DIR_WIN32 / BUILD_DIR_WIN64 (build/win32, build/win64),
# PACKAGE_SKIP_BUILD=1 (zip what the build folders hold).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
version=${ZENQO_VERSION:-$(date -u +%Y.%m.%d)-$(git rev-parse --short HEAD 2>/dev/null || echo local)}
dist=$ROOT/dist
binaries=(ZenqoFixBrowser.exe Pictoscope.dll Findwell.dll ZenqoCapture.dll pickwell.dll fetchwell.dll)
headers=(http_requests/include/fetchwell.h upload_dialog/include/pickwell.h image_viewer/include/pictoscope.h
         workspace_search/include/findwell.h screen_capture/include/zenqo_capture.h)
mkdir -p "$dist"
rc=0
for target in win32 win64; do
  var=BUILD_DIR_${target^^}
  build=$(realpath -m "${!var:-$ROOT/build/$target}")
  if [ "${PACKAGE_SKIP_BUILD:-0}" != 1 ]; then
    echo "package: build $target into ${build#$ROOT/}"
    cmake --preset "$target" -B "$build" >/dev/null
    cmake --build "$build" -j "$(nproc)" >"$build/package-build.log" 2>&1 ||
      { tail -n 30 "$build/package-build.log"; echo "package: build $target failed"; exit 1; }
  fi
  name=zenqo-components-$version-$target
  stage=$(mktemp -d)
  mkdir -p "$stage/$name/bin" "$stage/$name/include"
  missing=()
  for b in "${binaries[@]}"; do
    if [ -f "$build/bin/$b" ]; then cp "$build/bin/$b" "$stage/$name/bin/"; else missing+=("$b"); fi
  done
  for h in "${headers[@]}"; do
    if [ -f "$h" ]; then cp "$h" "$stage/$name/include/"; else missing+=("$h"); fi
  done
  cp host/EMBEDDING.md "$stage/$name/EMBEDDING.md"
  if [ ${#missing[@]} -gt 0 ]; then
    echo "package: $target is missing: ${missing[*]} (no zip written)"
    rc=1
  else
    rm -f "$dist/$name.zip"
    (cd "$stage" && zip -qr "$dist/$name.zip" "$name")
    echo "package: $dist/$name.zip"
    unzip -l "$dist/$name.zip" | sed -n '4,$p' | head -n -2 | awk '{print "  " $4}'
  fi
  rm -rf "$stage"
done
exit $rc
