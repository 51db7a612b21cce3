#!/usr/bin/env bash
# The desktop program beside N simulated cameras (default 8), together inside
# a private network namespace, so cameras appear without a camera network and
# nothing reaches a real one. The demo remembers its scans in an inventory of
# its own, in a folder removed when the demo ends: its made-up cameras never
# reach the operator's inventory.
#   scripts/demo.sh BUILD_DIR [N]     (./run.sh --demo [N] builds, then runs this)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
cameras=${2:-8}
folder=$(mktemp -d "${TMPDIR:-/tmp}/norvane-demo-XXXXXX")
trap 'rm -rf "$folder"' EXIT
echo "Demo: $cameras simulated cameras; press START SCAN. Its inventory: $folder/inventory.sqlite"
# The window reaches the display through its socket file, which the private
# namespace still sees.
scripts/in-private-netns bash -c '
  "$1" --cameras "$3" >/dev/null & sim=$!
  trap "kill $sim 2>/dev/null" EXIT
  "$2" --inventory "$4"' demo "$build/tools/camsim/norvane-camsim" "$build/src/qt/norvane" "$cameras" \
  "$folder/inventory.sqlite"
