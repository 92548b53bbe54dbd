#!/usr/bin/env bash
# Builds everything and runs every test: the format check, the whole Windows build under wine
# (with our Qt for Windows, built once into a cache), every fuzzer for a few seconds, the
# Qt-free layers under sanitizers, then the whole Linux build under CTest, whose summary closes
# the output. Installs what it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
source scripts/jobs.sh
jobs=$KELBO_JOBS

bash scripts/check-format.sh
bash scripts/test-windows.sh
bash scripts/fuzz.sh

# The Qt-free layers once more under the address and undefined-behaviour sanitizers.
cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

cmake --preset ci
cmake --build --preset ci -j "$jobs"
ctest --preset ci -j "$jobs"
