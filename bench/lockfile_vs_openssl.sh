#!/usr/bin/env bash
# Lock and unlock throughput of tavrel beside `openssl enc -des-ecb -nopad` over the
# same random bytes (64 MiB and 256 MiB), in a Release build: tavrel on one thread
# (the rows "lock" and "unlock": the goal is at least 1.0x OpenSSL) and spread
# over the worker pool as the program runs it (the rows "lock*" and "unlock*").
# Then the cipher alone on one thread per engine, in GB/s and time-stamp-counter
# cycles per byte (the goal: at least 1.2 GB/s with AVX-512).
# OpenSSL runs on one thread throughout. Prints MiB/s for both, the ratio
# tavrel / OpenSSL, and tavrel's peak resident size against its input (the goal:
# input + output, at most one working copy more).
#
#   bench/lockfile_vs_openssl.sh [build-dir]     (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVREL_TESTS=OFF -DTAVREL_BENCH=ON >/dev/null
cmake --build "$build" --target lockfile_bench >/dev/null
bench="$build/bench/lockfile_bench"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The DES key of the shipped pass phrase (the folded key, each byte bit-reversed).
key=06b083d3ed05ed1f
des() { openssl enc -des-ecb -nopad -K "$key" -provider legacy -provider default "$@"; }
runs=3
sizes=(64 256)

now() { date +%s%N; }

# Mean MiB/s of $runs runs of openssl over the file $1 (further arguments: -d to decipher).
openssl_rate() {
  local file="$1"; shift
  local start end bytes
  bytes=$(stat -c %s "$file")
  start=$(now)
  for _ in $(seq "$runs"); do des "$@" -in "$file" -out /dev/null; done
  end=$(now)
  awk -v b="$bytes" -v r="$runs" -v ns="$((end - start))" 'BEGIN { printf "%.1f", b * r / 1048576 / (ns / 1e9) }'
}

# MiB/s and peak MiB of one of our benchmarks, run in a process of its own.
ours() {
  TAVREL_BENCH_INPUT_DIR="$work" "$bench" --benchmark_filter="^$1\$" --benchmark_format=csv 2>/dev/null |
    awk -F, '/^"BM_/ { printf "%.1f %.0f\n", $6 / 1048576, $NF }'
}

for mib in "${sizes[@]}"; do
  head -c "$((mib * 1048576))" /dev/urandom >"$work/input-$mib.bin"
  des -in "$work/input-$mib.bin" -out "$work/locked-$mib.bin"
done

printf '%-8s %-7s %13s %14s %7s %18s\n' size op "tavrel MiB/s" "openssl MiB/s" ratio "tavrel peak MiB"
for mib in "${sizes[@]}"; do
  for op in lock unlock; do
    if [ "$op" = lock ]; then
      theirs=$(openssl_rate "$work/input-$mib.bin")
      name=BM_Lock
    else
      theirs=$(openssl_rate "$work/locked-$mib.bin" -d)
      name=BM_Unlock
    fi
    for threads in one pooled; do
      if [ "$threads" = one ]; then label="$op"; else label="$op*"; name="${name}Pooled"; fi
      read -r rate peak < <(ours "$name/$mib/iterations:3/real_time")
      ratio=$(awk -v a="$rate" -v b="$theirs" 'BEGIN { printf "%.2f", a / b }')
      printf '%-8s %-7s %13s %14s %6sx %10s (in %s)\n' "${mib}MiB" "$label" "$rate" "$theirs" "$ratio" "$peak" "$mib"
    done
  done
done
echo "* spread over $(nproc) cores; OpenSSL on one. Load average: $(cut -d" " -f1-3 /proc/loadavg)"

# The cipher alone, one thread, 4 MiB between buffers made beforehand, per engine.
echo
printf '%-26s %-7s %10s %16s %s\n' engine op "GB/s" "TSC cycles/byte" "goal (AVX-512): >= 1.2 GB/s"
"$bench" --benchmark_filter='^BM_Cipher/' --benchmark_format=json 2>/dev/null | python3 -c '
import json, sys
for b in json.load(sys.stdin)["benchmarks"]:
    engine, op = b["name"].split("/")[1:3]
    engine = "table" if engine == "0" else "bit-sliced AVX-512"
    op = "lock" if op == "0" else "unlock"
    if b.get("error_occurred"):
        print("%-26s %-7s %s" % (engine, op, b.get("error_message", "skipped")))
        continue
    rate = b["bytes_per_second"] / 1e9
    goal = ("met" if rate >= 1.2 else "missed") if engine != "table" else ""
    print("%-26s %-7s %10.2f %16.2f %s" % (engine, op, rate, b["cycles_per_byte"], goal))'
echo "load average: $(cut -d" " -f1-3 /proc/loadavg)"
