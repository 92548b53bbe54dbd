#!/usr/bin/env bash
# Runs one Windows test program under wine for CTest (the cross build's emulator).
#
# One wine failure is known and is not the program's: wine processes starting together on a
# fresh prefix, before any wineserver runs, race to start one, and a loser ends within a few
# hundredths of a second with status 1 and only "wine: chdir to /tmp/wine-*/server-* : No
# such file or directory". scripts/test-windows.sh starts the server and the prefix before
# any test, so this is for a bare `ctest` on a new build. Only a run that failed and printed
# nothing but wine's own lines, that one among them, is started again, at most twice, and it
# is said so on the standard error. Every other failure stands.
set -u
output=$(mktemp)
trap 'rm -f "$output"' EXIT
status=0
for attempt in 1 2 3; do
  wine "$@" >"$output" 2>&1
  status=$?
  if [ "$status" -eq 0 ] || grep -qv '^wine: ' "$output" ||
     ! grep -q '^wine: chdir to .*/server-[0-9a-f-]* *: No such file or directory' "$output"; then
    break
  fi
  echo "wine-test: wine could not reach its server for $1 (status $status, try $attempt of 3)" >&2
done
cat "$output"
exit "$status"
