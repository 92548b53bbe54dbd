#!/usr/bin/env bash
# Makes a wine prefix fit for our Windows programs' tests: scripts/wine-prefix.sh PREFIX
#
# Creates it if needed (wine's own set-up, no Mono or Gecko prompts), gives it fonts (Debian's
# wine does not find its own; Arial, which the windows are laid out in, is Liberation Sans,
# its metric twin) and lets wine draw the windows' frames itself: with no window manager, wine
# otherwise waits about two seconds at every window's closing, and a focus change from X would
# not make a window active. Leaves a wineserver running for the prefix; the caller stops it.
set -euo pipefail
prefix=${1:?usage: wine-prefix.sh PREFIX}
export WINEPREFIX=$prefix WINEDEBUG=-all
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
mkdir -p "$prefix"
# One kept running for the prefix (one already running is as good).
wineserver -p </dev/null || true
# The session's own processes inherit wine's output and outlive it: files, never pipes.
log=$prefix/wineboot.log
timeout 240 wineboot --init </dev/null >"$log" 2>&1 || {
  echo "wine-prefix: starting wine in $prefix failed or took too long" >&2
  cat "$log" >&2
  exit 1
}
fonts=$prefix/drive_c/windows/Fonts
mkdir -p "$fonts"
cp /usr/share/wine/fonts/*.ttf "$fonts/"
cp /usr/share/fonts/truetype/liberation/LiberationSans-*.ttf "$fonts/"
add() { wine reg add "$@" /f </dev/null >>"$log" 2>&1; }
add 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /d 'Liberation Sans'
add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N
add 'HKCU\Software\Wine\X11 Driver' /v UseTakeFocus /d N
