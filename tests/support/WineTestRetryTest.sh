#!/usr/bin/env bash
# cmake/wine-test.sh with a stand-in for wine: a run that printed nothing is started again, at
# most three runs in all; a run that printed anything is never repeated, whatever its status.
set -euo pipefail
wrapper=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
# The stand-in: ends silently with status 3 for the first $SILENT runs, then prints $SAY and
# ends with $STATUS. Each run is counted.
cat >"$work/bin/wine" <<'STANDIN'
#!/usr/bin/env bash
n=$(($(cat "$COUNT" 2>/dev/null || echo 0) + 1))
echo "$n" >"$COUNT"
[ "$n" -le "$SILENT" ] && exit 3
[ -n "$SAY" ] && echo "$SAY"
exit "$STATUS"
STANDIN
chmod +x "$work/bin/wine"
export PATH="$work/bin:$PATH" COUNT="$work/count"

failures=0
# silent runs, what it says then, its status; wanted: runs, status, output
check() {
  rm -f "$COUNT"
  set +e
  out=$(SILENT=$1 SAY=$2 STATUS=$3 bash "$wrapper" prog.exe --flag 2>/dev/null)
  status=$?
  set -e
  runs=$(cat "$COUNT")
  if [ "$runs" != "$4" ] || [ "$status" != "$5" ] || [ "$out" != "$6" ]; then
    echo "silent=$1 say='$2' status=$3: $runs runs, status $status, output '$out';" \
         "want $4 runs, status $5, output '$6'"
    failures=$((failures + 1))
  fi
}
check 0 "[  PASSED  ]" 0 1 0 "[  PASSED  ]"
check 0 "[  FAILED  ]" 1 1 1 "[  FAILED  ]"
check 1 "[  PASSED  ]" 0 2 0 "[  PASSED  ]"
check 2 "[  FAILED  ]" 1 3 1 "[  FAILED  ]"
check 5 "" 0 3 3 ""
check 0 "" 0 1 0 ""
[ "$failures" -eq 0 ] && echo "all cases as wanted"
exit "$failures"
