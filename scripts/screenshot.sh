#!/usr/bin/env bash
# Takes the README's picture of the main window after a scan of simulated
# cameras: Xvfb, norvane-camsim and the window, all inside one private network
# namespace.   scripts/screenshot.sh [OUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/main-window.png}
command -v Xvfb >/dev/null || {
  [ "$(id -u)" -eq 0 ] && sudo_cmd=() || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends xvfb
}
cmake --build build --target norvane-camsim norvane-screenshot >/dev/null
mkdir -p "$(dirname "$out")"
exec scripts/in-private-netns bash -c '
  set -e
  Xvfb :93 -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
  build/tools/camsim/norvane-camsim --cameras 12 --short-replies 1 >/dev/null & sim=$!
  trap "kill $xvfb $sim 2>/dev/null" EXIT
  sleep 1
  DISPLAY=:93 build/tools/screenshot/norvane-screenshot "$1" 12' screenshot "$out"
