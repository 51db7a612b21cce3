#!/bin/bash
# A neighbour sprays made-up cameras from one address (127.0.0.99) while
# `norvane-cli watch` runs beside 20 simulated cameras, with the inventory on.
# Every INTERVAL seconds it writes a line of figures: the watch's resident
# memory (VmRSS) and its peak (VmHWM), the inventory's size (with its journal),
# and the event lines written, of each kind. Run it in a private namespace:
#
#   scripts/in-private-netns bench/spray_watch.sh [SECONDS [PER_SECOND [INTERVAL]]]
#
# BUILD names the build folder (build), CLI the norvane-cli to measure
# (BUILD's, unless given: an older one, for a figure before). WATCH_ARGS replaces the watch's scan
# options (--seconds 3 --every 5 --gone-after 1: many short scans, and a
# camera gone after one miss, the hardest case for what a watch remembers).
set -euo pipefail

seconds=${1:-600}
rate=${2:-50000}
interval=${3:-30}
build=${BUILD:-build}
cli=${CLI:-$build/tools/cli/norvane-cli}
watch_args=${WATCH_ARGS:---seconds 3 --every 5 --gone-after 1}

if [ "${NORVANE_PRIVATE_NETNS:-}" != 1 ] && ip -4 route show default 2>/dev/null | grep -q .; then
  echo "spray_watch.sh: run me through scripts/in-private-netns" >&2
  exit 2
fi

work=$(mktemp -d /tmp/norvane-spray-XXXXXX)
pids=()
finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap finish EXIT

"$build/tools/camsim/norvane-camsim" --cameras 20 >"$work/camsim.log" 2>&1 &
pids+=($!)
sleep 0.5
# shellcheck disable=SC2086
"$cli" --inventory "$work/inventory.sqlite" watch $watch_args \
  --events "$work/events.jsonl" --metrics "$work/metrics.prom" 2>"$work/watch.err" &
watch=$!
pids+=("$watch")
sleep 0.5
# PER_SECOND 0: no spray, for the figures of the cameras alone.
if [ "$rate" -gt 0 ]; then
  "$build/bench/spray_sender" --from 127.0.0.99 --per-second "$rate" --seconds "$seconds" >"$work/spray.log" 2>&1 &
  pids+=($!)
else
  echo "no spray" >"$work/spray.log"
fi

kinds=(appeared gone moved changed flooding-source)
figures() {
  local t=$1 rss hwm inventory lines counts=""
  rss=$(awk '/^VmRSS/ {print $2}' "/proc/$watch/status")
  hwm=$(awk '/^VmHWM/ {print $2}' "/proc/$watch/status")
  inventory=$(cat "$work"/inventory.sqlite* 2>/dev/null | wc -c)
  lines=$(wc -l <"$work/events.jsonl" 2>/dev/null || echo 0)
  for kind in "${kinds[@]}"; do
    counts+=" $(grep -c "\"event\":\"$kind\"" "$work/events.jsonl" 2>/dev/null || true)"
  done
  printf '%6s %9s %9s %12s %8s%s\n' "$t" "$rss" "$hwm" "$inventory" "$lines" "$counts"
}

printf '%6s %9s %9s %12s %8s %s\n' "s" "RSS KiB" "peak KiB" "inventory B" "events" "${kinds[*]}"
start=$(date +%s)
figures 0
while :; do
  sleep "$interval"
  elapsed=$(($(date +%s) - start))
  figures "$elapsed"
  [ "$elapsed" -ge "$seconds" ] && break
done
echo "spray: $(cat "$work/spray.log")"
echo "flooding-source events:"
grep '"event":"flooding-source"' "$work/events.jsonl" || true
grep -E '^norvane_(cameras|cameras_gone|flooding_sources|scans_total) ' "$work/metrics.prom" || true
echo "stderr of the watch:"
cat "$work/watch.err"
kill -TERM "$watch"
wait "$watch" || true
rm -rf "$work"
