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
# The program's standard output and standard error stay apart, as a test may tell them apart.
set -u
output=$(mktemp)
errors=$(mktemp)
trap 'rm -f "$output" "$errors"' EXIT
status=0
for attempt in 1 2 3; do
  wine "$@" >"$output" 2>"$errors"
  status=$?
  if [ "$status" -eq 0 ] || [ -s "$output" ] || grep -qv '^wine: ' "$errors" ||
     ! grep -q '^wine: chdir to .*/server-[0-9a-f-]* *: No such file or directory' "$errors"; then
    break
  fi
  echo "wine-test: wine could not reach its server for $1 (status $status, try $attempt of 3)" >&2
done
cat "$output"
cat "$errors" >&2
exit "$status"
