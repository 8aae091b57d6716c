#!/usr/bin/env bash
# A drop of 1,000 files of 200 KB through the per-file step, locked and then
# unlocked, beside `cp` of the same files into a fresh folder, in one run of a
# Release build. Prints milliseconds per drop for both and the ratio (goal: at
# most 2x cp for each mode).
#
#   bench/drop_vs_cp.sh [build-dir]     (default build/release)
#
# TAVREL_BENCH_WORK_DIR chooses the folder (and so the file system) the files are
# made in; the default is the system's temporary folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVREL_TESTS=OFF -DTAVREL_BENCH=ON >/dev/null
cmake --build "$build" --target drop_bench >/dev/null

csv=$(TAVREL_SETTINGS="$PWD/resources/tavrel.settings" "$build/bench/drop_bench" --benchmark_format=csv 2>/dev/null)
# Milliseconds of real time per iteration of a benchmark (column 3, in ms).
ms() { awk -F, -v name="\"$1" 'index($1, name) == 1 { printf "%.0f", $3 }' <<<"$csv"; }

printf '%-8s %12s %10s %7s %s\n' mode "tavrel ms" "cp ms" ratio goal
for mode in lock unlock; do
  if [ "$mode" = lock ]; then ours=$(ms BM_DropLock); theirs=$(ms BM_CpPictures); else ours=$(ms BM_DropUnlock); theirs=$(ms BM_CpLocked); fi
  ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.1f", a / b }')
  verdict=$(awk -v r="$ratio" 'BEGIN { print (r <= 2.0 ? "met (<= 2x)" : "missed (<= 2x)") }')
  printf '%-8s %12s %10s %6sx %s\n' "$mode" "$ours" "$theirs" "$ratio" "$verdict"
done
echo "load average during the run: $(cut -d" " -f1-3 /proc/loadavg) on $(nproc) cores"
