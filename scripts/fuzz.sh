#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a few seconds from its seed corpus.
# New inputs go to a scratch folder in the build tree, never into the sources.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh: clang++ is not installed; skipping the fuzz run"
  exit 0
fi

source scripts/jobs.sh
seconds="${KELBO_FUZZ_SECONDS:-5}"
build=build/fuzz
cmake --preset fuzz
cmake --build "$build" -j"$KELBO_JOBS" --target hive_fuzz

work="$build/fuzz-work/hive"
mkdir -p "$work"
"$build/tests/fuzz/hive_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
  -artifact_prefix="$build/" -print_final_stats=1 "$work" tests/fuzz/corpus/hive </dev/null
