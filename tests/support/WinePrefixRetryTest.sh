#!/usr/bin/env bash
# scripts/wine-prefix.sh with stand-ins for wine: a new prefix whose first start cannot load
# kernel32 is made afresh and started again, at most three starts in all; a prefix that was
# there before, or any other failure, is never started again.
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
printf '#!/bin/sh\nexit 0\n' >"$work/bin/wine"
chmod +x "$work/bin/"*
export PATH="$work/bin:$PATH" COUNT="$work/count"
kernel32='wine: could not load kernel32.dll, status c0000135'
failures=0
# fails, what it says, whether the prefix was there before; wanted: starts, status
check() {
  rm -rf "$COUNT" "$work/prefix"
  if [ "$3" = there ]; then mkdir -p "$work/prefix" && touch "$work/prefix/system.reg"; fi
  set +e
  FAILS=$1 SAY=$2 bash "$script" "$work/prefix" >/dev/null 2>"$work/err"
  status=$?
  set -e
  starts=$(cat "$COUNT")
  if [ "$starts" != "$4" ] || [ "$status" != "$5" ]; then
    echo "fails=$1 say='$2' $3: $starts starts, status $status; want $4 starts, status $5"
    cat "$work/err"
    failures=$((failures + 1))
  fi
}
check 0 "" new 1 0
check 1 "$kernel32" new 2 0
check 2 "$kernel32" new 3 0
check 3 "$kernel32" new 3 1
check 1 "$kernel32" there 1 1
check 1 "wine: something else" new 1 1
[ "$failures" -eq 0 ] && echo "all cases as wanted"
exit "$failures"
