#!/usr/bin/env bash
# scripts/wine-prefix.sh with stand-ins for wine: a new prefix whose first start cannot load
# kernel32 or map the shared user data is made afresh and started again, at most three starts
# in all; a registry write whose process could not map the shared user data is made again, at
# most three tries; a prefix that was there before, or any other failure, is never started
# again.
set -euo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
# wineboot fails its first $FAILS starts with $SAY, then makes the prefix's C: drive.
cat >"$work/bin/wineboot" <<'STANDIN'
#!/usr/bin/env bash
n=$(($(cat "$COUNT" 2>/dev/null || echo 0) + 1))
echo "$n" >"$COUNT"
if [ "$n" -le "$FAILS" ]; then
  echo "$SAY" >&2
  exit 1
fi
mkdir -p "$WINEPREFIX/drive_c/windows"
STANDIN
printf '#!/bin/sh\nexit 0\n' >"$work/bin/wineserver"
# wine (only `wine reg add` here) fails its first $REG_FAILS runs with $REG_SAY.
cat >"$work/bin/wine" <<'STANDIN'
#!/usr/bin/env bash
n=$(($(cat "$COUNT.reg" 2>/dev/null || echo 0) + 1))
echo "$n" >"$COUNT.reg"
if [ "$n" -le "${REG_FAILS:-0}" ]; then
  echo "$REG_SAY" >&2
  exit 1
fi
STANDIN
chmod +x "$work/bin/"*
export PATH="$work/bin:$PATH" COUNT="$work/count"
kernel32='wine: could not load kernel32.dll, status c0000135'
failures=0
shared='err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018'
# wineboot's failures, what it says, whether the prefix was there before, the registry
# writes' failures and what they say; wanted: starts, registry runs, status
check() {
  rm -rf "$COUNT" "$COUNT.reg" "$work/prefix"
  if [ "$3" = there ]; then mkdir -p "$work/prefix" && touch "$work/prefix/system.reg"; fi
  set +e
  FAILS=$1 SAY=$2 REG_FAILS=$4 REG_SAY=$5 bash "$script" "$work/prefix" >/dev/null 2>"$work/err"
  status=$?
  set -e
  starts=$(cat "$COUNT")
  writes=$(cat "$COUNT.reg" 2>/dev/null || echo 0)
  if [ "$starts" != "$6" ] || [ "$writes" != "$7" ] || [ "$status" != "$8" ]; then
    echo "fails=$1 say='$2' $3 reg_fails=$4 reg_say='$5': $starts starts, $writes writes," \
         "status $status; want $6 starts, $7 writes, status $8"
    cat "$work/err"
    failures=$((failures + 1))
  fi
}
check 0 "" new 0 ""  1 3 0
check 1 "$kernel32" new 0 ""  2 3 0
check 2 "$kernel32" new 0 ""  3 3 0
check 3 "$kernel32" new 0 ""  3 0 1
check 1 "$kernel32" there 0 ""  1 0 1
check 1 "$shared" new 0 ""  2 3 0
check 1 "$shared" there 0 ""  1 0 1
check 1 "wine: something else" new 0 ""  1 0 1
# The registry writes: three of them, each tried again only after the shared user data.
check 0 "" new 1 "$shared"  1 4 0
check 0 "" new 2 "$shared"  1 5 0
check 0 "" new 3 "$shared"  1 3 1
check 0 "" new 1 "reg: something else"  1 1 1
[ "$failures" -eq 0 ] && echo "all cases as wanted"
exit "$failures"
