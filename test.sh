#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test tier, then the whole
# suite again under AddressSanitizer + UndefinedBehaviorSanitizer and the
# threaded suites under ThreadSanitizer. Socket tests run in private network
# namespaces (scripts/in-private-netns), never on the host's network.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

jobs=$(nproc)

echo "=== format"
scripts/check-format.sh

build_and_test() {  # build_and_test DIR CTEST_ARGS... -- CMAKE_ARGS...
  local dir=$1; shift
  local ctest_args=()
  while [ "$1" != "--" ]; do ctest_args+=("$1"); shift; done
  shift
  echo "=== $dir"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORVANE_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" "${ctest_args[@]}"
}

build_and_test build --
echo "=== clang-tidy"
scripts/check-tidy.sh build
build_and_test build-asan -- -DNORVANE_SANITIZE=address,undefined -DNORVANE_BUILD_BENCH=OFF
build_and_test build-tsan -L threaded -- -DNORVANE_SANITIZE=thread -DNORVANE_BUILD_BENCH=OFF -DNORVANE_BUILD_GUI=OFF
echo "=== fuzz smoke run"
scripts/fuzz.sh 20000
echo "All tests passed."
