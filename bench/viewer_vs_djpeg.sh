#!/usr/bin/env bash
# Opening a locked 24-megapixel JPEG in the viewer at its stored size (headless
# display, Release build), beside `djpeg -scale M/8` decoding the clear JPEG to the
# same shrunk size, in one run. Prints both mean times and their ratio (the goal:
# at most 1.5), and the viewer's peak memory rise beside its budget (four times
# the decoded picture plus the file twice).
#
#   bench/viewer_vs_djpeg.sh [build-dir] [picture.jpg]
# Without a picture, a 6000 x 4000 photograph-like JPEG (quality 90) is made with
# ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build="${1:-build/release}"
picture="${2:-}"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVREL_TESTS=OFF -DTAVREL_BENCH=ON >/dev/null
cmake --build "$build" --target viewer_bench >/dev/null
bench="$build/bench/viewer_bench"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if [ -n "$picture" ]; then
  cp "$picture" "$work/clear.jpg"
else
  # Smooth shapes with sensor-like grain: about the size a camera's JPEG has.
  convert -seed 7 -size 1500x1000 plasma:fractal -resize '6000x4000!' -seed 7 -attenuate 0.6 \
    +noise Gaussian -quality 90 -sampling-factor 2x2 "$work/clear.jpg"
fi
export TAVREL_BENCH_INPUT_DIR="$work" TAVREL_SETTINGS="$root/resources/tavrel.settings"
runs=10

json() { python3 -c "import json,sys; b=json.load(sys.stdin)['benchmarks'][0]; print(' '.join(str(b[k]) for k in sys.argv[1:]))" "$@"; }

read -r ours eighths natural_w natural_h decoded_w decoded_h < <(
  "$bench" --benchmark_filter='^BM_OpenLockedPicture' --benchmark_format=json 2>/dev/null |
    json real_time scale_eighths natural_width natural_height decoded_width decoded_height)
eighths=$(printf '%.0f' "$eighths")

now() { date +%s%N; }
djpeg -scale "$eighths/8" -outfile /dev/null "$work/clear.jpg"  # warm the file cache
start=$(now)
for _ in $(seq "$runs"); do djpeg -scale "$eighths/8" -outfile /dev/null "$work/clear.jpg"; done
end=$(now)
theirs=$(awk -v ns="$((end - start))" -v r="$runs" 'BEGIN { printf "%.1f", ns / 1e6 / r }')

read -r rise decoded file budget < <(
  "$bench" --benchmark_filter='^BM_PeakMemory' --benchmark_format=json 2>/dev/null |
    json peak_rise_MiB decoded_MiB file_MiB budget_MiB)

printf 'picture %.0f x %.0f, decoded at %s/8: %.0f x %.0f; locked file %.1f MiB\n' \
  "$natural_w" "$natural_h" "$eighths" "$decoded_w" "$decoded_h" "$file"
printf '%-34s %8.1f ms\n' "tavrel: ViewLockedFile to first paint" "$ours"
printf '%-34s %8.1f ms\n' "djpeg -scale $eighths/8" "$theirs"
awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%-34s %8.2fx (goal: at most 1.50x)\n", "ratio", a / b }'
printf '%-34s %8.1f MiB (budget %.1f MiB = 4 x %.1f decoded + 2 x %.1f file)\n' \
  "tavrel peak memory rise" "$rise" "$budget" "$decoded" "$file"
