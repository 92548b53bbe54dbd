#!/usr/bin/env bash
# Draws docs/report.png, the picture of a result page in the README: our kelbo1.exe analyses a
# real demo (every graph shown in the page) and headless Chromium takes the page's picture at a
# desktop width. With --fixture the page is that of the tests' hand-built series instead. Uses
# the build in the given folder (build/release by default), building what is missing there.
#
#   bash scripts/report-screenshot.sh [--fixture] [build-folder] [demo]
set -euo pipefail
cd "$(dirname "$0")/.."

fixture=
if [ "${1:-}" = "--fixture" ]; then
  fixture=1
  shift
fi
build=${1:-build/release}
demo=${2:-../shared/testdata/demos/nq15-dm-12players-dm6.dem}
analyzer=$build/analyzer/kelbo1.exe
maker=$build/tests/analyzer/app/kelbo_render_fixture
if [ ! -x "$analyzer" ] || { [ -n "$fixture" ] && [ ! -x "$maker" ]; }; then
  bash scripts/install-deps.sh
  if [ "$build" = build/release ] && [ ! -f "$build/CMakeCache.txt" ]; then cmake --preset release; fi
  cmake --build "$build" -j "${KELBO_JOBS:-4}" --target kelbo_analyzer kelbo_render_fixture
fi
command -v chromium >/dev/null || { echo "chromium is missing: run scripts/install-deps.sh" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'title = Deathmatch on dm6\n' >"$work/kelbo1.cfg"
if [ -n "$fixture" ]; then
  "$maker" "$work" final plain " /h /b1 /c:$work/kelbo1.cfg /gkt+" >/dev/null
  page=$work/final.html
else
  [ -f "$demo" ] || { echo "no demo at $demo" >&2; exit 1; }
  cp "$demo" "$work/"
  name=$(basename "$demo")
  # The front end's usual switches, with both graphs; no opener is started.
  PATH= "$analyzer" "$work/$name" /h /s /b1 "/c:$work/kelbo1.cfg" /gkt+
  page=$work/${name%.*}.html
fi
mkdir -p docs
chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync \
  --user-data-dir="$work/profile" --blink-settings=preferredColorScheme=1 \
  --window-size=1280,2000 --screenshot="$PWD/docs/report.png" "file://$page" \
  </dev/null >/dev/null 2>&1
echo "wrote docs/report.png"
