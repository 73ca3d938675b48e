#!/usr/bin/env bash
# The main job under wine: the repair tool against a sandbox installation.
# ./run demo builds win64 and prepares DISPLAY and WINEPREFIX before this runs.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
"$ROOT/repair_tool/demo/sandbox.sh" "$ROOT/build/win64/bin" "${DEMO_SECONDS:-6}"
cat <<'TXT'

What it showed: ZenqoFixBrowser started under wine64 against a sandbox
installation ("C:\Zenqo Sandbox\Zenqo Browser" inside the demo's wine prefix,
with a profile and a filled cache folder), opened its skinned window with the
eleven repair items (items 1-6 ticked), and was closed again. The screenshot
is in build/win64/artifacts/repair_tool_demo.png.
TXT
