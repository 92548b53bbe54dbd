#!/usr/bin/env bash
# cmake/wine-test.sh with a stand-in for wine: only a run that wine itself broke in one of its
# known ways (the server race, the shared user data, the loader's assertion at exit) is started
# again, at most three runs in all; any other run, silent or not, failed or not, is never
# repeated, and a failure that printed nothing is said so.
set -euo pipefail
wrapper=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
# The stand-in: its first $BROKEN runs print $BROKEN_OUT and $BROKEN_ERR and end with
# $BROKEN_STATUS; then it prints $SAY and ends with $STATUS. Each run is counted, and the
# WINEDEBUG it was given is kept.
cat >"$work/bin/wine" <<'STANDIN'
#!/usr/bin/env bash
n=$(($(cat "$COUNT" 2>/dev/null || echo 0) + 1))
echo "$n" >"$COUNT"
printf '%s' "$WINEDEBUG" >"$COUNT.debug"
if [ "$n" -le "$BROKEN" ]; then
  [ -n "$BROKEN_OUT" ] && echo "$BROKEN_OUT"
  [ -n "$BROKEN_ERR" ] && echo "$BROKEN_ERR" >&2
  exit "$BROKEN_STATUS"
fi
[ -n "$SAY" ] && echo "$SAY"
exit "$STATUS"
STANDIN
chmod +x "$work/bin/wine"
export PATH="$work/bin:$PATH" COUNT="$work/count"

race="wine: created the configuration directory '/tmp/prefix'
wine: chdir to /tmp/wine-AbC123/server-fe00-57602 : No such file or directory"
shared="err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018"
exit_assert="Inconsistency detected by ld.so: dl-fini.c: 87: _dl_fini: Assertion \`ns != LM_ID_BASE || i == nloaded' failed!"
passed="[  PASSED  ] 1 test."
failed="[  FAILED  ] 1 test."
failures=0
# name | broken runs | what they print on the output | on the error | their status |
# what the program then says | its status || wanted: runs | status | both streams
check() {
  rm -f "$COUNT"
  set +e
  out=$(BROKEN=$2 BROKEN_OUT=$3 BROKEN_ERR=$4 BROKEN_STATUS=$5 SAY=$6 STATUS=$7 \
        WINEDEBUG=-all bash "$wrapper" prog.exe --flag 2>"$work/err")
  status=$?
  set -e
  # What the program wrote to either stream, without the wrapper's own words.
  err=$(grep -v '^wine-test: ' "$work/err" || true)
  if [ -n "$err" ]; then out=${out:+$out$'\n'}$err; fi
  runs=$(cat "$COUNT")
  if [ "$runs" != "$8" ] || [ "$status" != "$9" ] || [ "$out" != "${10}" ]; then
    echo "$1: $runs runs, status $status, output '$out'; want $8 runs, status $9, output '${10}'"
    failures=$((failures + 1))
  fi
}
check "passes"                        0 "" "" 0 "$passed" 0  1 0 "$passed"
check "fails"                         0 "" "" 0 "$failed" 1  1 1 "$failed"
check "race once"                     1 "" "$race" 1 "$passed" 0  2 0 "$passed"
check "race twice, then fails"        2 "" "$race" 1 "$failed" 1  3 1 "$failed"
check "race every time"               5 "" "$race" 1 "$passed" 0  3 1 "$race"
check "shared user data once"         1 "" "$shared" 1 "$passed" 0  2 0 "$passed"
check "shared user data every time"   5 "" "$shared" 1 "$passed" 0  3 1 "$shared"
check "exit assertion once"           1 "$passed" "$exit_assert" 127 "$passed" 0  2 0 "$passed"
check "exit assertion every time"     5 "$failed" "$exit_assert" 127 "$failed" 1 \
      3 127 "$failed"$'\n'"$exit_assert"
check "silent pass"                   0 "" "" 0 "" 0  1 0 ""
# A silent failure wine does not explain is the program's.
check "silent failure"                0 "" "" 0 "" 3  1 3 ""
# Wine's words beside the program's own output: the program ran.
check "race words and a failure"      1 "$failed" "$race" 1 "$passed" 0  1 1 "$failed"$'\n'"$race"
check "shared words and a failure"    1 "$failed" "$shared" 1 "$passed" 0 \
      1 1 "$failed"$'\n'"$shared"
check "exit assertion, other status"  1 "$passed" "$exit_assert" 1 "$passed" 0 \
      1 1 "$passed"$'\n'"$exit_assert"
check "status 127 of its own"         1 "" "prog.exe: not found" 127 "$passed" 0 \
      1 127 "prog.exe: not found"

# The caller's debug channels are kept, and wine's err:virtual channel is added to them.
if [ "$(cat "$COUNT.debug")" != "-all,err+virtual" ]; then
  echo "wine was given WINEDEBUG='$(cat "$COUNT.debug")'; want '-all,err+virtual'"
  failures=$((failures + 1))
fi
# Retries and silent failures are said on the standard error.
rm -f "$COUNT"
BROKEN=1 BROKEN_OUT="" BROKEN_ERR=$shared BROKEN_STATUS=1 SAY="" STATUS=0 \
  bash "$wrapper" prog.exe >/dev/null 2>"$work/err" || true
if ! grep -qx 'wine-test: wine could not map the shared user data for prog.exe (status 1, try 1 of 3)' \
     "$work/err"; then
  echo "a retry was not said so: $(cat "$work/err")"
  failures=$((failures + 1))
fi
rm -f "$COUNT"
BROKEN=0 BROKEN_OUT="" BROKEN_ERR="" BROKEN_STATUS=0 SAY="" STATUS=3 \
  bash "$wrapper" prog.exe >/dev/null 2>"$work/err" || true
if ! grep -qx 'wine-test: prog.exe ended with status 3 and printed nothing' "$work/err"; then
  echo "a silent failure was not said so: $(cat "$work/err")"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "all cases as wanted"
exit "$failures"
