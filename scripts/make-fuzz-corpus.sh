#!/usr/bin/env bash
# Writes the demo fuzzer's seed corpus (tests/fuzz/corpus/demo/) from the shared real demos:
# of each, only the first few whole blocks, so a seed is small and still reads deep into the
# reader; and the same cut once more in the middle of the next block, to start from a cut-off
# file. A seed's first byte picks the extension the fuzzer reads it under (0 .dem, 1 .qwd,
# 2 .dm2). The demos stay outside the repository; run this again when they change.
set -euo pipefail
cd "$(dirname "$0")/.."

demos="${1:-../shared/testdata/demos}"
out=tests/fuzz/corpus/demo
limit=6144  # bytes of whole blocks per seed, at least one block

int32() { od -An -t d4 -j "$2" -N4 "$1" | tr -d ' '; }
byte() { od -An -t u1 -j "$2" -N1 "$1" | tr -d ' '; }

# Print the offset where each block after the first starts, one a line, up to the file's end or
# well past the limit.
# Quake 1: a text line (the CD track), then blocks of int32 length, 3 float angles, the bytes.
blocks_dem() {
  local f=$1 size at
  size=$(stat -c %s "$f")
  at=$(($(head -n1 "$f" | wc -c)))
  while [ $((at + 16)) -le "$size" ] && [ "$at" -le $((2 * limit)) ]; do
    at=$((at + 16 + $(int32 "$f" "$at")))
    echo "$at"
  done
}
# QuakeWorld: float time, a type byte; 0 a 36-byte command, 1 int32 length and a packet,
# 2 two int32 sequences.
blocks_qwd() {
  local f=$1 size at type
  size=$(stat -c %s "$f")
  at=0
  while [ $((at + 5)) -le "$size" ] && [ "$at" -le $((2 * limit)) ]; do
    type=$(byte "$f" $((at + 4)))
    case "$type" in
      0) at=$((at + 5 + 36)) ;;
      1) at=$((at + 9 + $(int32 "$f" $((at + 5))))) ;;
      2) at=$((at + 5 + 8)) ;;
      *) return ;;
    esac
    echo "$at"
  done
}
# Quake 2: blocks of int32 length and the bytes; a length of -1 ends the demo.
blocks_dm2() {
  local f=$1 size at length
  size=$(stat -c %s "$f")
  at=0
  while [ $((at + 4)) -le "$size" ] && [ "$at" -le $((2 * limit)) ]; do
    length=$(int32 "$f" "$at")
    [ "$length" -lt 0 ] && return
    at=$((at + 4 + length))
    echo "$at"
  done
}

# seed NAME SELECTOR BYTES_FROM FILE
seed() { { printf "\\x$(printf %02x "$2")"; head -c "$3" "$4"; } >"$out/$1"; }

mkdir -p "$out"
rm -f "$out"/*
for demo in nq15-dm-9players-dm6.dem nq999-sp.dem qw28-dm-2players-start.qwd \
  qw28-trick-spectator-e1m2.qwd q2-34-duel-q2rdm2.dm2 q2-34-chat-q2dm1.dm2; do
  file="$demos/$demo"
  extension="${demo##*.}"
  case "$extension" in dem) selector=0 ;; qwd) selector=1 ;; dm2) selector=2 ;; esac
  cut=0
  next=0
  while read -r end; do
    if [ "$cut" -gt 0 ] && [ "$end" -gt "$limit" ]; then
      next=$end
      break
    fi
    cut=$end
  done < <("blocks_$extension" "$file")
  seed "${demo%.*}" "$selector" "$cut" "$file"
  [ "$next" -gt "$cut" ] && seed "${demo%.*}-cut" "$selector" $(((cut + next) / 2)) "$file"
done
ls -l "$out"
