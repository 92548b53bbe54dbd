#!/usr/bin/env bash
# Runs one Windows test program under wine for CTest (the cross build's emulator).
#
# Three wine failures are known and are not the program's; a run that ended in one of them is
# started again, at most three runs in all, and it is said so on the standard error:
# - the server race: wine processes starting together on a fresh prefix, before any wineserver
#   runs, race to start one, and a loser ends within a few hundredths of a second with status 1
#   and only "wine: chdir to /tmp/wine-*/server-* : No such file or directory".
#   scripts/test-windows.sh starts the server and the prefix first, so this is for a bare
#   `ctest` on a new build.
# - the shared user data: now and then, on a loaded machine, a new wine process cannot map the
#   page every Windows process shares at a fixed address (status c0000018), and ends at once
#   with status 1. Wine says so only on its err:virtual channel, which this wrapper turns on;
#   with the caller's WINEDEBUG=-all alone the run would end with nothing printed at all.
# - the exit: now and then the C library's loader asserts in _dl_fini as wine's process ends
#   ("Inconsistency detected by ld.so: dl-fini.c: ..."), status 127 in place of the program's.
# Each needs wine's words and nothing of the program's standing against them; every other
# failure stands, and one that printed nothing at all is said so with its status.
# The program's standard output and standard error stay apart, as a test may tell them apart.
set -u
output=$(mktemp)
errors=$(mktemp)
trap 'rm -f "$output" "$errors"' EXIT
export WINEDEBUG="${WINEDEBUG-fixme-all},err+virtual"

# What went wrong in wine's own part of the run just ended, or nothing for a run that stands.
wine_failure() {
  if [ "$status" -eq 127 ] &&
     tail -n 1 "$errors" | grep -q '^Inconsistency detected by ld\.so: dl-fini\.c: [0-9]*: _dl_fini: Assertion'; then
    echo "broke the program's exit"
    return
  fi
  # The others end before the program starts: no output, and wine's lines only.
  if [ "$status" -eq 0 ] || [ -s "$output" ] || grep -qv '^wine: \|^err:virtual:' "$errors"; then
    return
  fi
  if grep -q '^wine: chdir to .*/server-[0-9a-f-]* *: No such file or directory' "$errors"; then
    echo "could not reach its server"
  elif grep -q '^err:virtual:.*failed to map the shared user data' "$errors"; then
    echo "could not map the shared user data"
  fi
}

status=0
for attempt in 1 2 3; do
  wine "$@" >"$output" 2>"$errors"
  status=$?
  failure=$(wine_failure)
  if [ -z "$failure" ] || [ "$attempt" -eq 3 ]; then break; fi
  echo "wine-test: wine $failure for $1 (status $status, try $attempt of 3)" >&2
done
cat "$output"
cat "$errors" >&2
if [ "$status" -ne 0 ] && [ ! -s "$output" ] && [ ! -s "$errors" ]; then
  echo "wine-test: $1 ended with status $status and printed nothing" >&2
fi
exit "$status"
