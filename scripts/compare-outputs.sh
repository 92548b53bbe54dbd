#!/usr/bin/env bash
# Runs two builds of the analyzer on every demo of a folder (each alone, with /w, and two of them
# as a series) and compares every file they write, byte for byte.
#   bash scripts/compare-outputs.sh OLD_KELBO1 NEW_KELBO1 DEMO_FOLDER
set -euo pipefail
old=$1 new=$2 demos=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'title = Compared\njson = yes\n' >"$work/config.txt"
differ=0
run() {  # run BINARY FOLDER DEMO_NAME TOKENS...
  local bin=$1 folder=$2 demo=$3
  shift 3
  (cd "$folder" && env -u KELBO_COMMAND_LINE "$bin" "$folder/$demo" "$@" >/dev/null 2>"$folder/stderr.txt" ||
    echo "status $?" >>"$folder/stderr.txt")
}
compare() {  # compare NAME DEMO_FILES... -- TOKENS...
  local name=$1
  shift
  local files=()
  while [[ $1 != -- ]]; do files+=("$1"); shift; done
  shift
  for side in old new; do
    mkdir -p "$work/$name/$side"
    for f in "${files[@]}"; do cp "$f" "$work/$name/$side/"; done
    local bin=$old
    [[ $side == new ]] && bin=$new
    run "$bin" "$work/$name/$side" "$(basename "${files[0]}")" "$@"
  done
  # The folder's own name is in the outputs: both sides read as the same folder.
  if diff -r <(cd "$work/$name/old" && for f in *; do echo "== $f"; sed "s#$work/$name/old#DIR#g" "$f"; done) \
             <(cd "$work/$name/new" && for f in *; do echo "== $f"; sed "s#$work/$name/new#DIR#g" "$f"; done) >/dev/null; then
    echo "same: $name ($(ls "$work/$name/new" | wc -l) files)"
  else
    echo "DIFFERENT: $name"
    differ=1
  fi
}
i=0
for demo in "$demos"/*.dem "$demos"/*.qwd "$demos"/*.mvd "$demos"/*.dm2; do
  [[ -f $demo ]] || continue
  i=$((i + 1))
  compare "$i-$(basename "$demo")" "$demo" -- /h /s /c:"$work/config.txt" /lich /gkt+
  compare "$i-w-$(basename "$demo")" "$demo" -- /h /s /w /d /c:"$work/config.txt" /t3 /li /gkt+
done
# A series of two: copies named as one.
mkdir -p "$work/series"
cp "$demos/nq15-dm-9players-dm6.dem" "$work/series/match1.dem"
cp "$demos/nq15-dm-12players-dm6.dem" "$work/series/match2.dem"
cp "$demos/nq15-ctf-ctf1-16players.dem" "$work/series/match3.dem"
compare series "$work/series/match1.dem" "$work/series/match2.dem" "$work/series/match3.dem" -- \
  /h /w /c:"$work/config.txt" /lich /gkt+
exit $differ
