#!/usr/bin/env bash
# Cross-builds the Qt-free layers for Windows and runs all their tests under wine, headless:
# no display, no input, a wine prefix of its own inside the build folder. Exits with CTest's
# status.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/jobs.sh
build=build/windows
jobs=$KELBO_JOBS

cmake --preset windows
cmake --build "$build" -j"$jobs"

export WINEPREFIX="$PWD/$build/wine"
export WINEDEBUG=-all
# No Mono or Gecko download prompts, no window drivers: these are console programs.
export WINEDLLOVERRIDES="mscoree,mshtml=;winex11.drv,winewayland.drv="
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$WINEPREFIX"

stop_wineserver() { wineserver -k >/dev/null 2>&1 || true; }
trap stop_wineserver EXIT

# One server for the whole run: an auto-started one lingers after each program and keeps
# CTest's output pipe open for seconds per test, and programs starting together on a fresh
# prefix race to start it (see cmake/wine-test.sh).
wineserver -p </dev/null
# Start the session's own processes (and create the prefix the first time) now, with their
# output going nowhere: started by the first test program instead, they would inherit and hold
# open the pipe CTest reads that program's output from.
[ -f "$WINEPREFIX/system.reg" ] || echo "Creating the wine prefix in $WINEPREFIX"
timeout 240 wineboot --init </dev/null >/dev/null 2>&1 || {
  echo "Starting wine failed or took too long" >&2
  exit 1
}

# Each test runs once; only a run that lost wine's server race is started again, by
# cmake/wine-test.sh.
set +e
ctest --test-dir "$build" --output-on-failure -j"$jobs" </dev/null
status=$?
set -e
exit "$status"
