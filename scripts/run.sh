#!/usr/bin/env bash
# Builds the program and our analyzer, then starts the program on the user's display.
# Installs what it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
source scripts/jobs.sh

cmake --preset release
cmake --build --preset release -j "$KELBO_JOBS" --target kelbo-dravlon kelbo_analyzer

program=build/release/ui/kelbo-dravlon
if [ ! -x "$program" ]; then
  echo "The window layer is not built yet; the analyzer is at build/release/analyzer/kelbo1.exe." >&2
  exit 1
fi
echo "Our analyzer is at $PWD/build/release/analyzer/kelbo1.exe: choose it in File > Config."
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
  echo "There is no display here. To see the program anyway: 'xvfb-run -a $program' with a" >&2
  echo "screenshot tool, or 'bash scripts/screenshot.sh', which writes docs/*.png." >&2
fi
exec "$program"
