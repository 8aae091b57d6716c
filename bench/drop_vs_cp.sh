#!/usr/bin/env bash
# A drop of 1,000 files of 200 KB through the per-file step, locked and then
# unlocked, beside `cp` of the same files into a fresh folder, in one run of a
# Release build. Prints milliseconds per drop for both and the ratio (goal: at
# most 2x cp for each mode), and the drop's CPU time beside that of the same drop
# on one thread (goal: at most 1.5x).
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

# Five repetitions of every benchmark in random interleaved order, so that each
# ratio compares the same stretch of a busy machine.
json=$(TAVREL_SETTINGS="$PWD/resources/tavrel.settings" "$build/bench/drop_bench" --benchmark_format=json \
  --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true 2>/dev/null)
# The median over the repetitions of the benchmark whose name starts with $1:
# real_time (milliseconds per drop) or a counter.
field() {
  python3 -c 'import json, sys
for b in json.loads(sys.argv[1])["benchmarks"]:
    if b["name"].startswith(sys.argv[2]) and b.get("aggregate_name") == "median":
        print("%.0f" % b[sys.argv[3]]); break' "$json" "$1" "$2"
}

printf '%-8s %10s %8s %7s %-16s %10s %10s %6s %s\n' \
  mode "tavrel ms" "cp ms" ratio "goal <= 2x" "CPU ms" "1-thr CPU" ratio "goal <= 1.5x"
for mode in lock unlock; do
  if [ "$mode" = lock ]; then name=BM_DropLock; theirs=$(field BM_CpPictures/ real_time); else name=BM_DropUnlock; theirs=$(field BM_CpLocked/ real_time); fi
  ours=$(field "$name/0/" real_time)
  cpu=$(field "$name/0/" cpu_ms)
  cpu_one=$(field "$name/1/" cpu_ms)
  ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", a / b }')
  cpu_ratio=$(awk -v a="$cpu" -v b="$cpu_one" 'BEGIN { printf "%.2f", a / b }')
  verdict=$(awk -v r="$ratio" 'BEGIN { print (r <= 2.0 ? "met" : "missed") }')
  cpu_verdict=$(awk -v r="$cpu_ratio" 'BEGIN { print (r <= 1.5 ? "met" : "missed") }')
  printf '%-8s %10s %8s %6sx %-16s %10s %10s %5sx %s\n' \
    "$mode" "$ours" "$theirs" "$ratio" "$verdict" "$cpu" "$cpu_one" "$cpu_ratio" "$cpu_verdict"
done
echo "medians of 5 interleaved repetitions; CPU: user + system of the whole process per drop (getrusage); 1-thr: the same drop on one thread"
echo "load average during the run: $(cut -d" " -f1-3 /proc/loadavg) on $(nproc) cores"
