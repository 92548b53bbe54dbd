#!/usr/bin/env bash
# Builds the fuzz preset with clang (the product as well, to keep its build linking) and runs
# every libFuzzer target for a few seconds from its seed corpus: the hive parser, the demo
# readers, the command grammar. New inputs go to a scratch folder in the build tree, never into
# the sources; a crash, a leak or undefined behaviour fails the run and leaves its input there.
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
cmake --build "$build" -j"$KELBO_JOBS"

for name in hive demo grammar; do
  work="$build/fuzz-work/$name"
  mkdir -p "$work"
  echo "== fuzzing $name for ${seconds}s"
  "$build/tests/fuzz/${name}_fuzz" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
    -artifact_prefix="$build/$name-" -print_final_stats=1 "$work" "tests/fuzz/corpus/$name" \
    </dev/null
done
