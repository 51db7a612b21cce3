#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over src/ and tools/, using the
# compile commands of a configured build (default: build). Any finding fails.
#   scripts/check-tidy.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -f "$build/compile_commands.json" ] || { echo "no $build/compile_commands.json: configure the build first" >&2; exit 2; }
# Only our own sources: files the build generates (moc, rcc) are left out.
run-clang-tidy -p "$build" -j "$(nproc)" -quiet "$(pwd)/(src|tools)/.*\.cpp$" >"$build/clang-tidy.log" 2>&1 || {
  grep -E "(warning|error): " "$build/clang-tidy.log" | sed 's/\x1b\[[0-9;]*m//g' | sort -u
  echo "clang-tidy found the faults above (whole output: $build/clang-tidy.log)" >&2
  exit 1
}
echo "clang-tidy: no findings"
