#!/usr/bin/env bash
# The file dialog's part of a bench run (run.sh calls it): a big folder, and many runs.
#
#   bench/file_dialog.sh --smoke BENCH_BIN   each measure once, small, on the platform set
#   bench/file_dialog.sh BENCH_BIN RUN_DIR   the measures on xcb, their JSON lines to RUN_DIR
#
# BENCH_DIALOG_RUNS (default 3) runs of each folder size, in turns; one series of 200 cycles.
set -euo pipefail
if [ "${1:-}" = --smoke ]; then
  "$2/file_dialog_bench" list 1000
  "$2/file_dialog_bench" cycles 3
  exit 0
fi
bench_bin=$1
run_dir=$2
runs="${BENCH_DIALOG_RUNS:-3}"
echo "run.sh: the file dialog in folders of 10,000 and 100,000 files, $runs times each, in turns" >&2
for ((i = 0; i < runs; i++)); do
  for n in 10000 100000; do
    QT_QPA_PLATFORM=xcb "$bench_bin/file_dialog_bench" list "$n" >>"$run_dir/dialog-list-$n.jsonl"
  done
done
echo "run.sh: 200 runs of the file dialog cancelled, then 200 files chosen through it" >&2
QT_QPA_PLATFORM=xcb "$bench_bin/file_dialog_bench" cycles 200 >"$run_dir/dialog-cycles.jsonl"
