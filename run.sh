#!/usr/bin/env bash
# Installs what is missing, builds, and starts the desktop program.
#   ./run.sh                 the program, on this machine's network
#   ./run.sh --demo [N]      the program and N simulated cameras (default 8),
#                            together inside a private network namespace, so
#                            cameras appear without a camera network and
#                            nothing reaches a real one (scripts/demo.sh)
# It builds norvane-cli too, for the README's first steps.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target norvane norvane-cli norvane-camsim

if [ "${1:-}" != "--demo" ]; then
  exec build/src/qt/norvane
fi
exec scripts/demo.sh build "${2:-8}"
