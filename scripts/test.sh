#!/usr/bin/env bash
# Builds everything and runs every test: the Windows build of the Qt-free layers under wine,
# the hive parser's fuzzer for a few seconds, then the whole Linux build under CTest, whose
# summary closes the output. Installs what it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8

[ -f scripts/test-windows.sh ] && bash scripts/test-windows.sh
[ -f scripts/fuzz.sh ] && bash scripts/fuzz.sh

cmake --preset ci
cmake --build --preset ci -j "$jobs"
ctest --preset ci -j "$jobs"
