#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer + UBSan) and runs
# each for a fixed number of executions from its seed corpus.
#   scripts/fuzz.sh [EXECUTIONS]      (default 20000: a smoke run of seconds)
# A crash stops the run with the target's report and a non-zero status.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20000}
build=build-fuzz

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DNORVANE_FUZZ=ON -DNORVANE_WERROR=ON -DNORVANE_BUILD_GUI=OFF -DNORVANE_BUILD_TESTS=OFF -DNORVANE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target make_seeds fuzz_reply_path fuzz_update_progress fuzz_upload_request
rm -rf "$build/seeds"
"$build/fuzz/make_seeds" "$build/seeds"

for target in reply_path update_progress upload_request; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  cp -n "$build/seeds/$target"/* "$corpus"/ 2>/dev/null || true
  echo "=== fuzz_$target: $runs executions"
  # Reports of the run are kept quiet; a crash prints its report and fails.
  "$build/fuzz/fuzz_$target" -runs="$runs" -seed=1 -max_len=4096 -print_final_stats=1 "$corpus" \
    2>"$build/fuzz_$target.log" || { tail -n 60 "$build/fuzz_$target.log"; exit 1; }
  grep -E "stat::number_of_executed_units|Done" "$build/fuzz_$target.log" | tail -n 2
done
