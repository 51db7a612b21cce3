#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over every source of src/ and
# tools/, using the compile commands of a configured build (default: build).
# Any finding fails.
#   scripts/check-tidy.sh [BUILD_DIR]
# Where the build compiles a library's files as one, clang-tidy reads them as
# one too (scripts/tidy-units.py), so the headers they share are read once.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -f "$build/compile_commands.json" ] || { echo "no $build/compile_commands.json: configure the build first" >&2; exit 2; }
units=$(scripts/tidy-units.py "$build")
logs="$build/clang-tidy"
rm -rf "$logs" && mkdir -p "$logs"
# The configuration is named, not looked up beside each file: the files that
# include a library's sources lie in the build tree. The build's compiler is
# GCC, so clang is told to pass over warning options it does not know.
# shellcheck disable=SC2016 # $1 and $2 belong to the inner shell
if ! xargs -P "$(nproc)" -I{} sh -c 'clang-tidy -p "$1" --quiet --config-file=.clang-tidy \
       --extra-arg=-Wno-unknown-warning-option "$2" >"$3/$(echo "$2" | tr / _).log" 2>&1' \
       tidy "$build" {} "$logs" <<<"$units"; then
  cat "$logs"/*.log >"$build/clang-tidy.log"
  grep -hE "(warning|error): " "$logs"/*.log | sed 's/\x1b\[[0-9;]*m//g' | sort -u
  echo "clang-tidy found the faults above (whole output: $build/clang-tidy.log)" >&2
  exit 1
fi
cat "$logs"/*.log >"$build/clang-tidy.log"
echo "clang-tidy: no findings in $(wc -l <<<"$units") units"
