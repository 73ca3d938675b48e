#!/usr/bin/env bash
# The main job: every component driven as the browser drives it.
#   scripts/demo.sh           build win64, then run the scripted tour under wine
#                             and Xvfb and print where its page is
#   scripts/demo.sh --live    the launcher window on this display (needs DISPLAY)
#   scripts/demo.sh --i686    the tour on the shipping binaries: the win32 build
#                             under the i686 runner (scripts/setup-i686.sh)
# ./run demo calls this after setup. Settings (environment):
#   BUILD_DIR         build folder of the win64 preset (build/win64; build/win32 with --i686)
#   DEMO_DISPLAY      X display number for the private Xvfb (first free from 91)
#   DEMO_MOCK_PORT    port of the mock workspace service (18650)
#   DEMO_SKIP_BUILD=1 use what BUILD_DIR holds
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
live=0 preset=win64
for arg in "$@"; do
  case $arg in
    --live) live=1 ;;
    --i686) preset=win32 ;;
  esac
done
BUILD_DIR=$(realpath -m "${BUILD_DIR:-$ROOT/build/$preset}")
MOCK_PORT=${DEMO_MOCK_PORT:-18650}

# Each step prints a line when it starts and a "[time]" line with its
# duration when the next one starts (or the demo ends).
step_no=0 step_name= step_start=$SECONDS
end_step() {
  [ -n "$step_name" ] && printf '[time] %-38s %5ss\n' "demo: $step_name" $((SECONDS - step_start))
  step_name=
}
step() {
  end_step
  step_no=$((step_no + 1))
  printf 'demo: [%d] %s\n' "$step_no" "$*"
  step_name=$1 step_start=$SECONDS
}
fail() { printf 'demo: FAILED: %s\n' "$*" >&2; exit 1; }

wine=/usr/lib/wine/wine64
if [ $preset = win32 ]; then
  "$ROOT/scripts/setup-i686.sh"
  eval "$("$ROOT/scripts/setup-i686.sh" --env)"
  export ZQ_WINE ZQ_WINE_TEMPLATE
  wine=$ZQ_WINE
fi
server=/usr/lib/wine/wineserver
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEPREFIX=$BUILD_DIR/wineprefix-demo
mock=$ROOT/workspace_search/mock/workspace_service.py
mock_state=$BUILD_DIR/demo-mock
xvfb_pid=
mock_started=0

cleanup() {
  [ "$mock_started" = 1 ] && python3 "$mock" stop --state-dir "$mock_state" >/dev/null 2>&1 || true
  "$server" -k >/dev/null 2>&1 || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

if [ "${DEMO_SKIP_BUILD:-0}" != 1 ]; then
  # zenqo_host depends on every deliverable and the browser stand-in it uses.
  step "build $preset" "(zenqo_host and the deliverables) into ${BUILD_DIR#$ROOT/}"
  cmake --preset $preset -B "$BUILD_DIR" >/dev/null
  cmake --build "$BUILD_DIR" --target zenqo_host -j "$(nproc)" >"$BUILD_DIR/demo-build.log" 2>&1 ||
    { tail -n 30 "$BUILD_DIR/demo-build.log"; fail "build (log: $BUILD_DIR/demo-build.log)"; }
fi
host=$BUILD_DIR/bin/zenqo_host.exe
[ -f "$host" ] || fail "no $host"

if [ $live = 0 ]; then
  n=${DEMO_DISPLAY:-}
  if [ -z "$n" ]; then
    for n in $(seq 91 130); do [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break; done
  fi
  step "Xvfb" "on display :$n"
  Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
else
  [ -n "${DISPLAY:-}" ] || fail "--live needs a display (DISPLAY is not set)"
fi

step "wine prefix" "(fresh: ${WINEPREFIX#$ROOT/})"
"$ROOT/scripts/wine-prefix.sh" "$WINEPREFIX"
"$server" -p
"$wine" wineboot </dev/null >/dev/null 2>&1 || true

if [ -f "$mock" ]; then
  step "mock service" "(workspace service on 127.0.0.1:$MOCK_PORT)"
  rm -rf "$mock_state"
  mkdir -p "$mock_state"
  python3 "$mock" start --port "$MOCK_PORT" --state-dir "$mock_state" >/dev/null ||
    fail "the mock workspace service did not start"
  mock_started=1
else
  step "no mock service" "in this checkout: the viewer and search steps get no answers"
fi
# The host fetches the sample pictures there; Findwell's service addresses
# all point at the same mock.
service="http://127.0.0.1:$MOCK_PORT"
export ZENQO_WORKSPACE_SERVICE=$service ZENQO_WORKSPACE_API=$service ZENQO_NOTES_API=$service
export ZENQO_MESSAGING_API=$service ZENQO_AVATAR_HOST=$service

win_path() { printf 'Z:%s' "${1//\//\\}"; }

# The host and the libraries write beside their current folder (Findwell's
# face cache, for one): they run in a throwaway folder of the build, never in
# the checkout.
run_dir=$BUILD_DIR/demo-run
rm -rf "$run_dir"
mkdir -p "$run_dir"

if [ $live = 1 ]; then
  step "launcher" "on $DISPLAY (close its window to end; the callback log is printed here too)"
  (cd "$run_dir" && "$wine" "$host" </dev/null) || true
  exit 0
fi

tour_dir=$BUILD_DIR/artifacts/tour
mkdir -p "$tour_dir"
step "tour" "zenqo_host --tour --sandbox (callback lines in ${tour_dir#$ROOT/}/events.jsonl)"
# The tour's progress lines (stderr) are shown as they come; the JSON lines
# (stdout) go to events.jsonl.
: >"$tour_dir/tour.log"
(cd "$run_dir" && exec timeout 900 "$wine" "$host" --tour --sandbox --artifacts "$(win_path "$tour_dir")" \
  </dev/null >"$tour_dir/events.jsonl" 2>"$tour_dir/tour.log") &
tour_pid=$!
tail -n +1 -f --pid=$tour_pid "$tour_dir/tour.log" | grep --line-buffered '^tour:' | sed -u 's/^/  /'
rc=0
wait $tour_pid || rc=$?
sleep 0.5
step "stop" "the mock service, wine and Xvfb"
cleanup
end_step
trap - EXIT
echo
echo "demo: tour page: $tour_dir/index.html"
[ $rc = 0 ] || fail "the tour exited with $rc (see the page)"
echo "demo: done"
