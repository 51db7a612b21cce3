#!/usr/bin/env bash
# Installs what is missing, builds, and starts the desktop program.
#   ./run.sh                 the program, on this machine's network
#   ./run.sh --demo [N]      the program and N simulated cameras (default 8),
#                            together inside a private network namespace, so
#                            cameras appear without a camera network and
#                            nothing reaches a real one
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target norvane norvane-camsim

if [ "${1:-}" != "--demo" ]; then
  exec build/src/qt/norvane
fi

cameras=${2:-8}
echo "Demo: $cameras simulated cameras; press START SCAN."
# The window reaches the display through its socket file, which the private
# namespace still sees.
exec scripts/in-private-netns bash -c '
  "$1" --cameras "$3" >/dev/null & sim=$!
  trap "kill $sim 2>/dev/null" EXIT
  "$2"' demo build/tools/camsim/norvane-camsim build/src/qt/norvane "$cameras"
