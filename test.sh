#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test tier, then the whole
# suite again under AddressSanitizer + UndefinedBehaviorSanitizer and the
# threaded suites under ThreadSanitizer. Socket tests run in private network
# namespaces (scripts/in-private-netns), never on the host's network. At the
# end (or at a failing stage) it prints the time each stage took.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/stages.sh
stage "dependencies" scripts/install-deps.sh

jobs=$(nproc)
# Most tests wait (on a simulated camera, a scan's searches, a program's
# start) far more than they compute, each in a namespace of its own, so many
# run at once on a few cores: 16 a core, at most 64.
test_jobs=$((jobs * 16 < 64 ? jobs * 16 : 64))

build() {  # build DIR TARGET CMAKE_ARGS...: configures DIR and builds TARGET there
  local dir=$1 target=$2; shift 2
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORVANE_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs" --target "$target"
}
run_tests() {  # run_tests DIR CTEST_ARGS...
  local dir=$1; shift
  ctest --test-dir "$dir" --output-on-failure -j "$test_jobs" "$@"
}

stage "format" scripts/check-format.sh
stage "ansible-lint" scripts/check-ansible-lint.sh
stage "build" build build all
stage "tests" run_tests build
stage "clang-tidy" scripts/check-tidy.sh build
stage "build asan+ubsan" build build-asan all -DNORVANE_SANITIZE=address,undefined -DNORVANE_BUILD_BENCH=OFF
stage "tests asan+ubsan" run_tests build-asan
# Only the threaded suites run under ThreadSanitizer: only they are built.
stage "build tsan" build build-tsan threaded_tests -DNORVANE_SANITIZE=thread -DNORVANE_BUILD_BENCH=OFF \
  -DNORVANE_BUILD_GUI=OFF
stage "tests tsan" run_tests build-tsan -L threaded
stage "fuzz" scripts/fuzz.sh 20000
echo "All tests passed."
