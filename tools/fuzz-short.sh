#!/usr/bin/env bash
# A short run of every libFuzzer target, a minute each, all at once, with a
# fixed seed, from the committed seed corpora: a reader that regresses is
# found on every ./test, not only in long campaigns (fuzz/README.md). Skipped
# when clang and its libFuzzer are not installed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/fuzz"
seconds="${INTRO_FUZZ_SECONDS:-60}"

if ! command -v clang++ >/dev/null ||
   ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  echo "== fuzz: skipped (clang with libFuzzer is not installed; tools/ensure-deps.sh --tests installs it)" >&2
  exit 0
fi

echo "== fuzz build" >&2
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DINTRO_FUZZ=ON -DINTRO_TESTS=OFF -DINTRO_BENCH=OFF >/dev/null
targets=(play_image_fuzzer image_check_fuzzer image_roundtrip_fuzzer authoring_fuzzer)
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

# Each target: its seeds, the longest input it takes, its per-input time.
declare -A seeds=([play_image_fuzzer]=play [image_check_fuzzer]=play
                  [image_roundtrip_fuzzer]=play [authoring_fuzzer]=authoring)
declare -A max_len=([play_image_fuzzer]=800 [image_check_fuzzer]=800
                    [image_roundtrip_fuzzer]=800 [authoring_fuzzer]=4096)
declare -A timeout=([play_image_fuzzer]=10 [image_check_fuzzer]=10
                    [image_roundtrip_fuzzer]=20 [authoring_fuzzer]=10)

echo "== fuzz runs ($seconds s each)" >&2
runs="$build/short"
rm -rf "$runs"
# The files the targets write go to memory where it can, so that flushing
# them to disk does not set the pace.
scratch="$(mktemp -d "$( [[ -w /dev/shm ]] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/introfuzz.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$runs/$t/corpus" "$runs/$t/findings"
  cp "$root/fuzz/corpus/${seeds[$t]}/"* "$runs/$t/corpus/"
  TMPDIR="$scratch" "$build/$t" -seed=1 -max_total_time="$seconds" -timeout="${timeout[$t]}" \
    -max_len="${max_len[$t]}" -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$runs/$t/findings/" "$runs/$t/corpus" >"$runs/$t/log.txt" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  if wait "${pids[$i]}"; then
    echo "fuzz: $t: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$runs/$t/log.txt" | grep -o '[0-9]*$') inputs, no finding" >&2
  else
    failed=1
    echo "fuzz: $t found a fault; its input is in $runs/$t/findings/, its log:" >&2
    tail -n 40 "$runs/$t/log.txt" >&2
  fi
done
exit "$failed"
