#!/usr/bin/env bash
# Cross-builds the whole program for Windows (with our Qt for Windows, built first when the
# cache lacks it: scripts/qt-windows.sh), packs the zip, and runs all the tests under wine:
# the unit and window tests headless (no display, no input) in a wine prefix of its own inside
# the build folder, the end-to-end and zip tests on their own Xvfb and fresh prefixes. Exits
# with CTest's status.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/jobs.sh
build=build/windows
jobs=$KELBO_JOBS

export WINEPREFIX="$PWD/$build/wine"
export WINEDEBUG=-all
# No Mono or Gecko download prompts, no window drivers: the unit tests are console programs and
# the window tests draw off screen. The tests that show real windows set their own.
export WINEDLLOVERRIDES="mscoree,mshtml=;winex11.drv,winewayland.drv="
unset DISPLAY WAYLAND_DISPLAY

stop_wineserver() { wineserver -k >/dev/null 2>&1 || true; }
trap stop_wineserver EXIT

# One server for the whole run, the build's picture tool included: an auto-started one lingers
# after each program and keeps CTest's output pipe open for seconds per test, and programs
# starting together on a fresh prefix race to start it (see cmake/wine-test.sh). The session's
# own processes start now too, their output going nowhere: started by the first test program
# instead, they would inherit and hold open the pipe CTest reads that program's output from.
[ -f "$WINEPREFIX/system.reg" ] || echo "Creating the wine prefix in $WINEPREFIX"
bash scripts/wine-prefix.sh "$WINEPREFIX"

# Our Qt for Windows first, in the open: on a fresh machine it builds for some minutes, and the
# configure step that would otherwise build it keeps its output to itself.
bash scripts/qt-windows.sh
cmake --preset windows
cmake --build "$build" -j"$jobs"
(cd "$build" && cpack -G ZIP >/dev/null)

# Each test runs once; only a run that wine itself broke in one of its known ways (its server
# race, the shared user data, the loader's assertion at exit) is started again, by
# cmake/wine-test.sh.
set +e
ctest --test-dir "$build" --output-on-failure -j"$jobs" </dev/null
status=$?
set -e
exit "$status"
