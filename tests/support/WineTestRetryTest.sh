#!/usr/bin/env bash
# cmake/wine-test.sh with a stand-in for wine: only a run that wine ended in its server race
# (status 1, nothing but wine's "chdir to .../server-..." line) is started again, at most three
# runs in all; any other run, silent or not, failed or not, is never repeated.
set -euo pipefail
wrapper=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
# The stand-in: loses the server race for the first $RACE runs, then prints $SAY and ends
# with $STATUS. Each run is counted.
cat >"$work/bin/wine" <<'STANDIN'
#!/usr/bin/env bash
n=$(($(cat "$COUNT" 2>/dev/null || echo 0) + 1))
echo "$n" >"$COUNT"
if [ "$n" -le "$RACE" ]; then
  echo "wine: created the configuration directory '/tmp/prefix'" >&2
  echo "wine: chdir to /tmp/wine-AbC123/server-fe00-57602 : No such file or directory" >&2
  exit 1
fi
[ -n "$SAY" ] && echo "$SAY"
exit "$STATUS"
STANDIN
chmod +x "$work/bin/wine"
export PATH="$work/bin:$PATH" COUNT="$work/count"

race="wine: created the configuration directory '/tmp/prefix'
wine: chdir to /tmp/wine-AbC123/server-fe00-57602 : No such file or directory"
failures=0
# races lost, what it says then, its status; wanted: runs, status, output
check() {
  rm -f "$COUNT"
  set +e
  out=$(RACE=$1 SAY=$2 STATUS=$3 bash "$wrapper" prog.exe --flag 2>"$work/err")
  status=$?
  set -e
  # What the program wrote to either stream, without the wrapper's own words about retrying.
  err=$(grep -v '^wine-test: ' "$work/err" || true)
  if [ -n "$err" ]; then out=${out:+$out$'\n'}$err; fi
  runs=$(cat "$COUNT")
  if [ "$runs" != "$4" ] || [ "$status" != "$5" ] || [ "$out" != "$6" ]; then
    echo "races=$1 say='$2' status=$3: $runs runs, status $status, output '$out';" \
         "want $4 runs, status $5, output '$6'"
    failures=$((failures + 1))
  fi
}
check 0 "[  PASSED  ]" 0 1 0 "[  PASSED  ]"
check 0 "[  FAILED  ]" 1 1 1 "[  FAILED  ]"
check 1 "[  PASSED  ]" 0 2 0 "[  PASSED  ]"
check 2 "[  FAILED  ]" 1 3 1 "[  FAILED  ]"
check 5 "" 0 3 1 "$race"
check 0 "" 0 1 0 ""
# A silent failure wine does not explain is the program's.
check 0 "" 3 1 3 ""
# The race's words beside the program's own output: the program ran.
check 0 "wine: chdir to /tmp/wine-0/server-1 : No such file or directory
[  FAILED  ]" 1 1 1 "wine: chdir to /tmp/wine-0/server-1 : No such file or directory
[  FAILED  ]"
[ "$failures" -eq 0 ] && echo "all cases as wanted"
exit "$failures"
