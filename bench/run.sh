#!/usr/bin/env bash
# Runs every benchmark and prints one table of figures beside their references and targets.
#
#   bench/run.sh [BUILD_DIR]          full run on a private Xvfb display and session bus
#   bench/run.sh --smoke [BUILD_DIR]  each benchmark once, briefly, offscreen; checks no time
#
# BUILD_DIR defaults to ./build; build it in Release for figures worth quoting. Everything this
# script starts it stops by process id; its files go to a temporary directory that it removes.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"

mode=full
case "${1:-}" in
  --smoke) mode=smoke; shift ;;
  --inner) mode=inner; shift ;;
esac
build="$(cd "${1:-build}" && pwd)"
bench_bin="$build/bench"
vemo_bin="$build/app/vemo"

for binary in "$bench_bin/viewer_bench" "$bench_bin/memory_driver" "$bench_bin/minimal_dialog" \
  "$bench_bin/same_window"; do
  [ -x "$binary" ] || { echo "run.sh: $binary is not built" >&2; exit 2; }
done

if [ "$mode" = smoke ]; then
  export QT_QPA_PLATFORM=offscreen
  BENCH_LOAD_ROUNDS=1 BENCH_OPEN_ROUNDS=1 "$bench_bin/viewer_bench" --benchmark_min_time=0.001
  "$bench_bin/memory_driver" small
  "$bench_bin/memory_driver" huge
  "$bench_bin/minimal_dialog" --choose
  "$bench_bin/same_window" --quit-after-show
  bash "$here/file_dialog.sh" --smoke "$bench_bin"
  echo "run.sh: every benchmark ran"
  exit 0
fi

if [ "$mode" = inner ]; then
  # Inside the session bus, with DISPLAY and RUN_DIR set by the outer run.
  min_time="${BENCH_MIN_TIME:-1}"
  starts="${BENCH_STARTS:-60}"
  memory_runs="${BENCH_MEMORY_RUNS:-5}"

  for platform in xcb offscreen; do
    echo "run.sh: in-process benchmarks on $platform" >&2
    QT_QPA_PLATFORM=$platform "$bench_bin/viewer_bench" --benchmark_min_time="$min_time" \
      --benchmark_out="$RUN_DIR/viewer-$platform.json" --benchmark_out_format=json >&2
  done

  echo "run.sh: start to window, $starts times each of three programs, in turns" >&2
  for ((i = 0; i < starts; i++)); do
    QT_QPA_PLATFORM=xcb "$bench_bin/start_watch" /usr/bin/time -v -o "$RUN_DIR/time-vemo-$i.txt" \
      "$vemo_bin" >>"$RUN_DIR/start-vemo.txt"
    QT_QPA_PLATFORM=xcb "$bench_bin/start_watch" /usr/bin/time -v -o "$RUN_DIR/time-minimal-$i.txt" \
      "$bench_bin/minimal_dialog" >>"$RUN_DIR/start-minimal.txt"
    QT_QPA_PLATFORM=xcb "$bench_bin/start_watch" /usr/bin/time -v -o "$RUN_DIR/time-same-$i.txt" \
      "$bench_bin/same_window" >>"$RUN_DIR/start-same.txt"
  done

  echo "run.sh: peak memory through the file dialog, $memory_runs times each, in turns" >&2
  for ((i = 0; i < memory_runs; i++)); do
    for size in small huge; do
      QT_QPA_PLATFORM=xcb /usr/bin/time -v -o "$RUN_DIR/memory-$size-$i.txt" \
        "$bench_bin/memory_driver" "$size"
    done
    QT_QPA_PLATFORM=xcb /usr/bin/time -v -o "$RUN_DIR/memory-floor-$i.txt" \
      "$bench_bin/minimal_dialog" --choose
  done
  bash "$here/file_dialog.sh" "$bench_bin" "$RUN_DIR"
  exit 0
fi

for tool in Xvfb dbus-run-session /usr/bin/time python3; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is missing" >&2; exit 2; }
done
[ -x "$bench_bin/start_watch" ] || { echo "run.sh: start_watch is not built (needs libx11-dev)" >&2; exit 2; }
[ -x "$vemo_bin" ] || { echo "run.sh: $vemo_bin is not built" >&2; exit 2; }

RUN_DIR="$(mktemp -d "${TMPDIR:-/tmp}/vemo-bench-run-XXXXXX")"
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$RUN_DIR"
}
trap cleanup EXIT

mkdir -m 700 "$RUN_DIR/xdg"
# A display number far above the ones that servers started with -displayfd take (the lowest free):
# on a machine where other tests start and stop servers all the time, one of them took over a low
# number of this run's, whose lock file had gone, in the middle of a run. Another number if taken.
for ((attempt = 0; attempt < 20; attempt++)); do
  Xvfb ":$((400 + RANDOM % 500))" -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp \
    3>"$RUN_DIR/display" 2>"$RUN_DIR/xvfb.log" &
  xvfb_pid=$!
  for ((i = 0; i < 100; i++)); do
    [ -s "$RUN_DIR/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$RUN_DIR/display" ] && break
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
done
[ -s "$RUN_DIR/display" ] || { echo "run.sh: Xvfb did not start" >&2; cat "$RUN_DIR/xvfb.log" >&2; exit 1; }

export DISPLAY=":$(head -n1 "$RUN_DIR/display")" XDG_RUNTIME_DIR="$RUN_DIR/xdg" RUN_DIR
dbus-run-session -- bash "$0" --inner "$build"

python3 "$here/report.py" "$RUN_DIR"
