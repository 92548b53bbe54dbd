#!/usr/bin/env bash
# Draws docs/main-window-windows.png, the main window as a Windows user sees it: the Windows
# zip unpacked into a fresh wine prefix on a private Xvfb, wine drawing the frame, through the
# same keyboard run as its end-to-end test (tests/e2e/wine_e2e.py), which saves each window on
# the way. Builds the zip first when build/windows lacks it.
#
#   bash scripts/screenshot-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/windows
zip=$(ls "$build"/kelbo-dravlon-*-win64.zip 2>/dev/null | head -1 || true)
if [ -z "$zip" ]; then
  bash scripts/install-deps.sh
  source scripts/jobs.sh
  cmake --preset windows
  cmake --build "$build" -j"$KELBO_JOBS"
  (cd "$build" && cpack -G ZIP >/dev/null)
  zip=$(ls "$build"/kelbo-dravlon-*-win64.zip | head -1)
fi
pictures=$(mktemp -d)
trap 'rm -rf "$pictures"' EXIT
python3 tests/e2e/wine_e2e.py --zip "$zip" \
  --demo ../shared/testdata/demos/nq15-dm-9players-dm6.dem \
  --window-facts "$build/tests/e2e/window_facts.exe" \
  --prefix-script scripts/wine-prefix.sh --pictures "$pictures"
cp "$pictures/main-window-windows.png" docs/main-window-windows.png
echo "docs/main-window-windows.png"
