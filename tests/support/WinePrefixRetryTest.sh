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
# One stand-in for wineboot and wine (only `wine reg add` here): each counts its runs in
# $COUNTS/NAME and fails its first $NAME_FAILS runs saying $NAME_SAY; then wineboot makes the
# prefix's C: drive.
cat >"$work/bin/wineboot" <<'STANDIN'
#!/usr/bin/env bash
name=$(basename "$0")
fails=${name^^}_FAILS say=${name^^}_SAY
n=$(($(cat "$COUNTS/$name" 2>/dev/null || echo 0) + 1))
echo "$n" >"$COUNTS/$name"
if [ "$n" -le "${!fails:-0}" ]; then
  echo "${!say}" >&2
  exit 1
fi
if [ "$name" = wineboot ]; then mkdir -p "$WINEPREFIX/drive_c/windows"; fi
STANDIN
cp "$work/bin/wineboot" "$work/bin/wine"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/wineserver"
chmod +x "$work/bin/"*
export PATH="$work/bin:$PATH" COUNTS="$work/counts"
kernel32='wine: could not load kernel32.dll, status c0000135'
failures=0
shared='err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018'
# wineboot's failures, what it says, whether the prefix was there before, the registry
# writes' failures and what they say; wanted: starts, registry runs, status
check() {
  rm -rf "$COUNTS" "$work/prefix" && mkdir "$COUNTS"
  if [ "$3" = there ]; then mkdir -p "$work/prefix" && touch "$work/prefix/system.reg"; fi
  set +e
  WINEBOOT_FAILS=$1 WINEBOOT_SAY=$2 WINE_FAILS=$4 WINE_SAY=$5 \
    bash "$script" "$work/prefix" >/dev/null 2>"$work/err"
  status=$?
  set -e
  starts=$(cat "$COUNTS/wineboot")
  writes=$(cat "$COUNTS/wine" 2>/dev/null || echo 0)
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
