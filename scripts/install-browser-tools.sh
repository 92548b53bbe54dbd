#!/usr/bin/env bash
# Installs the npm packages of the pages' browser checks (axe-core, puppeteer-core: the exact
# versions of tests/browser/package-lock.json) into a folder outside the source tree: the first
# argument, else KELBO_BROWSER_TOOLS, else ~/.cache/kelbo/browser-tools. Nothing is done when
# that folder already holds this lock file's packages. Node and npm come from
# scripts/install-deps.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-${KELBO_BROWSER_TOOLS:-$HOME/.cache/kelbo/browser-tools}}
lock=$root/tests/browser/package-lock.json
mkdir -p "$dir"
# Builds side by side share the folder: one installs, the others wait for it.
exec 9>"$dir/.install-lock"
flock 9
stamp=$dir/node_modules/.kelbo-package-lock.json
if [ -f "$stamp" ] && cmp -s "$lock" "$stamp"; then
  exit 0
fi
command -v npm >/dev/null || { echo "no npm on PATH: run scripts/install-deps.sh" >&2; exit 1; }
cp "$root/tests/browser/package.json" "$lock" "$dir/"
# No package runs a script of its own: puppeteer-core drives the system's Chromium.
(cd "$dir" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error)
cp "$lock" "$stamp"
echo "browser check packages installed in $dir"
