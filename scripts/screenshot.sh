#!/usr/bin/env bash
# Takes the pictures of the windows shown in the README: starts the program on a private Xvfb
# with a fresh per-user hive and writes docs/main-window.png, docs/about-window.png and
# docs/config-window.png. Uses the build in the given folder (build/release by default) and
# builds it first when the program is missing there.
#
#   bash scripts/screenshot.sh [build-folder]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
program=$build/ui/kelbo-dravlon
if [ ! -x "$program" ]; then
  bash scripts/install-deps.sh
  source scripts/jobs.sh
  cmake --preset release
  cmake --build --preset release -j "$KELBO_JOBS" --target kelbo-dravlon
  program=build/release/ui/kelbo-dravlon
fi
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/install-deps.sh" >&2; exit 1; }
done

work=$(mktemp -d)
server=
app=
cleanup() {
  if [ -n "$app" ]; then kill "$app" 2>/dev/null; wait "$app" 2>/dev/null || true; fi
  if [ -n "$server" ]; then kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A free display number, told by the server itself once it accepts connections.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" </dev/null \
  >/dev/null 2>"$work/xvfb.log" &
server=$!
for _ in $(seq 300); do
  [ -s "$work/display" ] && break
  kill -0 "$server" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM QT_SCALE_FACTOR
mkdir -m 700 "$work/run"
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_CONFIG_HOME"

"$program" </dev/null >"$work/program.log" 2>&1 &
app=$!

# The id of the shown top-level window with exactly this title, waiting up to $2 tenths of a
# second (20 seconds by default).
window() {
  local id
  for _ in $(seq "${2:-200}"); do
    kill -0 "$app" 2>/dev/null || { echo "the program ended:" >&2; cat "$work/program.log" >&2; exit 1; }
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.1
  done
  echo "no window \"$1\" came up" >&2
  exit 1
}

# There is no window manager: give the window the focus as one would, so it looks active.
activate() {
  for _ in $(seq 100); do
    xdotool windowfocus "$1" 2>/dev/null || true
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return
    sleep 0.05
  done
  echo "window $1 did not take the focus" >&2
  exit 1
}

# Captures the window once two captures in a row agree, so it has finished painting.
shoot() {
  local id=$1 out=$2 last= now
  for _ in $(seq 100); do
    import -window "$id" "$work/shot.png"
    now=$(md5sum <"$work/shot.png")
    [ "$now" = "$last" ] && { mkdir -p docs; cp "$work/shot.png" "$out"; echo "wrote $out"; return; }
    last=$now
    sleep 0.1
  done
  echo "window $id kept changing" >&2
  exit 1
}

xdotool mousemove 0 0
main=$(window "Kelbo Dravlon")
activate "$main"
shoot "$main" docs/main-window.png

# Opens a menu by its letter, chooses an entry by its letter, and gives the id of the window
# that comes up. A menu letter pressed while the program is still busy can be lost: try again.
menu() {
  local id
  for _ in 1 2 3; do
    activate "$main"
    xdotool key --clearmodifiers "alt+$1"
    sleep 0.3
    xdotool key --clearmodifiers "$2"
    id=$(window "$3" 30 2>/dev/null) && { echo "$id"; return; }
  done
  echo "Menu entry $2 did not bring up \"$3\"" >&2
  exit 1
}

about=$(menu h a "About Dravlon")
activate "$about"
shoot "$about" docs/about-window.png
xdotool key --clearmodifiers Return

config=$(menu f c "Configuration")
activate "$config"
shoot "$config" docs/config-window.png
# With nothing stored, Cancel only brings the window back; the clean-up ends the program.
