#!/usr/bin/env bash
# Takes the README's pictures of the window in a dark palette and at twice the
# scale, and of the IP change dialog in the dark palette, from the desktop
# appearance test (offscreen, over an in-memory camera link):
#   scripts/appearance-screenshots.sh
# writes docs/main-window-dark.png, docs/main-window-2x.png, docs/ip-change-dark.png
# and docs/update-confirmation.png.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build --target desktop_tests >/dev/null
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
for look in "dark 1" "light 2" "light 1"; do
  # shellcheck disable=SC2086 # the look is two words on purpose
  NORVANE_SCREENSHOT_DIR=$shots QT_QPA_PLATFORM=offscreen \
    scripts/in-private-netns build/tests/desktop/desktop_tests AppearanceTest $look >/dev/null
done
cp "$shots/main-window-dark-1x.png" docs/main-window-dark.png
cp "$shots/main-window-light-2x.png" docs/main-window-2x.png
cp "$shots/ip-change-suggesting-dark-1x.png" docs/ip-change-dark.png
cp "$shots/update-confirmation-light-1x.png" docs/update-confirmation.png
echo "wrote docs/main-window-dark.png docs/main-window-2x.png docs/ip-change-dark.png docs/update-confirmation.png"
