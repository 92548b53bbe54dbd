#!/usr/bin/env bash
# Installs what building, running and testing need, on Debian 12. The one package list of the
# project: the run command, the test command and CI all call this.
set -euo pipefail

packages=(
  # build; the analyzer's pages come from templates (a header-only library); clang-format checks
  # the code's layout
  build-essential cmake pkg-config clang libclang-rt-14-dev libkainjow-mustache-dev clang-format
  # tests
  googletest libgtest-dev libgmock-dev
  # the window layer
  qt6-base-dev qt6-base-dev-tools libgl-dev libfontconfig-dev fonts-liberation
  # Windows cross build, its tests under wine (with wine's own fonts); our Qt for Windows is
  # built from Debian's qt6-base source with Ninja (scripts/qt-windows.sh)
  mingw-w64 g++-mingw-w64-x86-64-posix wine wine64 fonts-wine ninja-build unzip
  # end-to-end tests and screenshots on a virtual display; python3 also checks the committed
  # pixel pictures against the script that draws them
  xvfb xauth xdotool x11-utils imagemagick python3
  # the analyzer's pages and graphs checked as a browser shows them, and as well-formed
  chromium libxml2-utils tidy
  # packaging, and checking the desktop entry, the AppStream metadata, the manual pages and the
  # package itself
  dpkg-dev file desktop-file-utils appstream lintian man-db
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# The pages' accessibility checks run in Node; a Node already on the machine will do.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  missing+=(nodejs npm)
fi
here=$(cd "$(dirname "$0")" && pwd)
if [ ${#missing[@]} -eq 0 ]; then
  exec "$here/install-browser-tools.sh"
fi

echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
"$here/install-browser-tools.sh"
