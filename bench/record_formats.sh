#!/usr/bin/env bash
# Records the showcase into each format, each in a process of its own (the
# peak memory is a process's high-water mark), and prints one line a format:
# speed over real time, the file's size and the process's peak memory.
#   bench/record_formats.sh [BUILD]   (BUILD: build/bench unless given)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/bench}"
bench="$build/intro_bench"
[[ -x "$bench" ]] || { echo "record_formats.sh: no $bench (see bench/README.md)" >&2; exit 2; }
printf '%-6s %12s %10s %12s\n' format x_real_time file_MB peak_RSS_MB
for format in mp4 webm mkv gif apng; do
  "$bench" --benchmark_filter="^recordShowcase/$format/" --benchmark_format=csv 2>/dev/null |
    awk -F, -v format="$format" '
      /^name,/ { for (i = 1; i <= NF; i++) column[$i] = i; next }
      column["\"x_real_time\""] {
        printf "%-6s %12.1f %10.1f %12.0f\n", format, $column["\"x_real_time\""],
               $column["\"MB\""], $column["\"peak_RSS_MB\""]
      }'
done
