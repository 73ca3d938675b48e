#!/usr/bin/env bash
# Runs the benchmarks against the native build (build/native, or $BUILD_DIR).
#   bench/run.sh            every benchmark
#   bench/run.sh fetchwell  one section (fetchwell, repair_tool, findwell)
# Each component's figures are printed beside its baseline's, measured in the
# same run. Results are recorded by hand in bench/README.md.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build/native}
PYTHON=/usr/bin/python3
[ -x "$PYTHON" ] || PYTHON=python3

only=${1:-all}
want() { [ "$only" = all ] || [ "$only" = "$1" ]; }

need() {
  for b in "$@"; do
    [ -x "$BUILD/$b" ] || { echo "missing $BUILD/$b: build the native preset first" >&2; exit 1; }
  done
}

# ---- fetchwell ---------------------------------------------------------------
bench_fetchwell() {
  need fetchwell_bench curl_multi_baseline
  local port=${FETCHWELL_BENCH_PORT:-18719} rounds=${FETCHWELL_BENCH_ROUNDS:-7}
  local state
  state=$(mktemp -d)
  "$PYTHON" "$ROOT/http_requests/tests/test_server.py" start --port "$port" --state-dir "$state" >/dev/null
  # shellcheck disable=SC2064
  trap "'$PYTHON' '$ROOT/http_requests/tests/test_server.py' stop --state-dir '$state'; rm -rf '$state'" EXIT
  local url="http://127.0.0.1:$port/big/4096" results="$state/results.txt"
  # An answer that begins and then stays silent for 90 s.
  local stall="http://127.0.0.1:$port/stall"
  : >"$results"
  echo "== fetchwell against the libcurl multi baseline ($rounds rounds, loopback server on $port)"
  echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
  for round in $(seq "$rounds"); do
    for mode in "sequential 2000" "parallel 200" "burst 200" "lone 100" "stalled 100"; do
      local extra=()
      [ "${mode%% *}" = stalled ] && extra=("$stall")
      # shellcheck disable=SC2086
      "$BUILD/curl_multi_baseline" $mode "$url" "${extra[@]}" | tee -a "$results"
      # shellcheck disable=SC2086
      "$BUILD/fetchwell_bench" $mode "$url" "${extra[@]}" | tee -a "$results"
    done
  done
  echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
  "$BUILD/fetchwell_bench" idle 5 "$url" | tee -a "$results"
  "$PYTHON" - "$results" <<'PY'
import statistics, sys
rows = [dict(kv.split("=", 1) for kv in line.split()) for line in open(sys.argv[1]) if line.strip()]
def values(program, mode, key):
    return [float(r[key]) for r in rows if r["program"] == program and r["mode"] == mode]
def med(program, mode, key):
    return statistics.median(values(program, mode, key))
goals = {"sequential": 1.2, "parallel": 1.2, "burst": 1.2}
print()
print("medians over %d rounds; each round runs the baseline and fetchwell back to back," % len(values("baseline", "sequential", "seconds")))
print("and the goal is judged on the median of the per-round time ratios")
print("%-10s %-9s %9s %8s %10s %8s %13s %8s" % ("mode", "program", "seconds", "req/s", "median ms", "p99 ms", "peak RSS KiB", "CPU ms"))
for mode in ("sequential", "parallel", "burst", "lone", "stalled"):
    for program in ("baseline", "fetchwell"):
        print("%-10s %-9s %9.3f %8.0f %10.3f %8.3f %13.0f %8.1f" % (
            mode, program, med(program, mode, "seconds"), med(program, mode, "rps"),
            med(program, mode, "median_ms"), med(program, mode, "p99_ms"), med(program, mode, "peak_rss_kib"),
            med(program, mode, "cpu_ms")))
    if mode not in goals:
        continue
    ratios = [f / b for b, f in zip(values("baseline", mode, "seconds"), values("fetchwell", mode, "seconds"))]
    ratio = statistics.median(ratios)
    print("%-10s time fetchwell/baseline: median %.2f, rounds %s (goal <= %.1f): %s" % (
        mode, ratio, " ".join("%.2f" % r for r in ratios), goals[mode], "met" if ratio <= goals[mode] else "MISSED"))
lone = med("fetchwell", "lone", "median_ms")
print("lone request after an idle worker: median start-to-callback %.3f ms (baseline %.3f; goal <= 1.5): %s" % (
    lone, med("baseline", "lone", "median_ms"), "met" if lone <= 1.5 else "MISSED"))
stalled = med("fetchwell", "stalled", "median_ms")
print("beside a stalled transfer: median %.3f ms, alone %.3f ms, ratio %.2f (baseline beside it %.3f ms)" % (
    stalled, lone, stalled / lone, med("baseline", "stalled", "median_ms")))
errors = sum(int(r["errors"]) for r in rows)
idle = [r for r in rows if r["mode"] == "idle"][0]
print("idle worker: %s ms CPU over %s s" % (idle["cpu_ms"], idle["seconds"]))
print("failed requests: %d" % errors)
PY
  "$PYTHON" "$ROOT/http_requests/tests/test_server.py" stop --state-dir "$state"
  rm -rf "$state"
  trap - EXIT
}

if want fetchwell; then bench_fetchwell; fi

# ---- repair tool ---------------------------------------------------------------
bench_repair_tool() {
  need fixbrowser_shadow_bench
  echo "== repair tool: drop-shadow picture against a plain fill of the same bitmap"
  "$BUILD/fixbrowser_shadow_bench"
}

if want repair_tool; then bench_repair_tool; fi

# ---- Findwell ------------------------------------------------------------------
bench_findwell() {
  need findwell_bench
  echo "== Findwell: handling one search answer against parsing it alone with jsoncpp"
  "$BUILD/findwell_bench" "${FINDWELL_BENCH_ROUNDS:-15}"
}

if want findwell; then bench_findwell; fi
