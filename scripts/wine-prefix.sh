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
# Wine's err:virtual channel stays on: a process that cannot map the shared user data says so
# only there (see cmake/wine-test.sh).
export WINEPREFIX=$prefix WINEDEBUG=-all,err+virtual
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# The session's own processes inherit wine's output and outlive it: files, never pipes.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Only a prefix this script makes is ever made again.
fresh=0
[ -e "$prefix/system.reg" ] || fresh=1
for attempt in 1 2 3; do
  mkdir -p "$prefix"
  # One kept running for the prefix (one already running is as good).
  wineserver -p </dev/null || true
  timeout 240 wineboot --init </dev/null >"$log" 2>&1 && break
  # Now and then, on a loaded machine, a new prefix's first start cannot load wine's own
  # kernel32 (status c0000135), or a process cannot map the shared user data (c0000018); only
  # those are tried again, on a prefix made afresh. Anything else stands.
  if [ "$attempt" -lt 3 ] && [ "$fresh" -eq 1 ] &&
     grep -q 'could not load kernel32.dll\|failed to map the shared user data' "$log"; then
    echo "wine-prefix: wine could not start in the new prefix $prefix (try $attempt of 3)" >&2
    wineserver -k </dev/null >/dev/null 2>&1 || true
    rm -rf "$prefix"
    continue
  fi
  echo "wine-prefix: starting wine in $prefix failed or took too long" >&2
  cat "$log" >&2
  exit 1
done
cp "$log" "$prefix/wineboot.log"
log=$prefix/wineboot.log
trap - EXIT
fonts=$prefix/drive_c/windows/Fonts
mkdir -p "$fonts"
cp /usr/share/wine/fonts/*.ttf "$fonts/"
cp /usr/share/fonts/truetype/liberation/LiberationSans-*.ttf "$fonts/"
# Through the tests' wrapper, which starts a write again when wine itself broke its run.
wrapper=$(cd "$(dirname "$0")/.." && pwd)/cmake/wine-test.sh
add() {
  bash "$wrapper" reg add "$@" /f </dev/null >>"$log" 2>&1 && return
  echo "wine-prefix: writing $1 in $prefix failed (see $log)" >&2
  return 1
}
add 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /d 'Liberation Sans'
add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N
add 'HKCU\Software\Wine\X11 Driver' /v UseTakeFocus /d N
