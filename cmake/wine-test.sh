#!/usr/bin/env bash
# Runs one Windows test program under wine for CTest (the cross build's emulator).
#
# Under parallel load a test program was seen to end with nothing printed, a failure status
# and a hundredth of a second spent, a different program each time. Every test program here
# prints its first line as soon as its main starts (standard output is unbuffered in the
# Windows test programs: tests/support/UnbufferedOutput.cpp), so a run that printed nothing
# never reached main: wine did not start it. Only such a run is started again, at most twice,
# and each time it is said so on the standard error with wine's status. A program that printed
# anything had started, and its failure stands.
set -u
output=$(mktemp)
trap 'rm -f "$output"' EXIT
status=0
for attempt in 1 2 3; do
  wine "$@" >"$output" 2>&1
  status=$?
  if [ "$status" -eq 0 ] || [ -s "$output" ]; then break; fi
  echo "wine-test: wine ended $1 with status $status before it printed anything (try $attempt of 3)" >&2
done
cat "$output"
exit "$status"
