#!/usr/bin/env bash
# The demo (scripts/demo.sh, what ./run.sh --demo runs) remembers its scans in
# an inventory of its own: while it runs the window has opened that one and
# none in the operator's data folder, and once it ends the demo's folder is
# gone.
#   DemoInventoryTest.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build=$2
home=$(mktemp -d)
out="$home/demo.out"
trap 'kill -TERM -- "-$demo" 2>/dev/null || true; rm -rf "$home"' EXIT
fail() { echo "FAIL: $*"; cat "$out"; exit 1; }

export XDG_DATA_HOME="$home/data" QT_QPA_PLATFORM=offscreen
setsid "$source_dir/scripts/demo.sh" "$build" 2 >"$out" 2>&1 &
demo=$!

inventory=
for _ in $(seq 200); do
  inventory=$(sed -n 's/^Demo: .* Its inventory: //p' "$out")
  [ -n "$inventory" ] && [ -e "$inventory" ] && break
  kill -0 "$demo" 2>/dev/null || fail "the demo ended before its window opened an inventory"
  sleep 0.1
done
[ -n "$inventory" ] && [ -e "$inventory" ] || fail "the window opened no inventory of the demo's own"
case "$inventory" in "$XDG_DATA_HOME"/*) fail "the demo's inventory $inventory is in the operator's data folder" ;; esac
[ ! -e "$XDG_DATA_HOME/norvane/inventory.sqlite" ] || fail "the demo opened the operator's inventory"

kill -TERM -- "-$demo"
wait "$demo" || true
[ ! -e "$(dirname "$inventory")" ] || fail "the demo's folder $(dirname "$inventory") outlived it"
echo "the demo kept its inventory apart: $inventory"
