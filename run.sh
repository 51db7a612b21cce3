#!/usr/bin/env bash
# Installs what is missing, builds, and shows discovery at work: a fleet of
# simulated cameras and a search cycle, together inside a private network
# namespace, so nothing reaches a real network.
#   ./run.sh [--cameras N]
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

cameras=8
[ "${1:-}" = "--cameras" ] && cameras=${2:?}

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target norvane-camsim norvane-scan-demo

exec scripts/in-private-netns bash -c '
  set -e
  coproc SIM { exec "$1" --cameras "$3"; }
  read -r ready <&"${SIM[0]}"
  echo "$ready"
  "$2" --seconds 3
  kill "$SIM_PID"; wait "$SIM_PID" || true' demo \
  build/tools/camsim/norvane-camsim build/tools/scan-demo/norvane-scan-demo "$cameras"
