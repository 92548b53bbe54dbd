#!/usr/bin/env bash
# Qt 6 for Windows (x86_64-w64-mingw32), cross-built from Debian's own qt6-base source package,
# the same version as the installed host Qt, whose tools the cross build uses.
#
#   scripts/qt-windows.sh            builds it unless the cache already holds this recipe's build;
#                                    prints the install folder last
#   scripts/qt-windows.sh --prefix   only prints where this recipe's build lives (or will)
#
# The install folder is outside the clone, keyed by the Qt version and a hash of this file, so
# a changed recipe builds afresh and an unchanged one is reused. The source is fetched with a
# private apt source list and private lists folder: the system's apt sources and state are not
# touched. KELBO_QT_JOBS (default: the machine's processors, at most 10) runs the Qt build.
set -euo pipefail
# All in one function, read whole before it runs: a script edited while it builds would
# otherwise go on with the new text from the old offset.
main() {
  here=$(cd "$(dirname "$0")" && pwd)
  root=$(dirname "$here")

  host_version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null) || {
    echo "qt-windows: the host Qt (qt6-base-dev) is not installed" >&2
    exit 1
  }
  upstream=${host_version%%+*}
  upstream=${upstream#*:}
  # The recipe is the text of this script and of the toolchain file, wherever the clone lies.
  recipe=$(cat "$0" "$root/cmake/mingw-w64-posix.cmake" | sha256sum | cut -c1-12)
  cache=${XDG_CACHE_HOME:-$HOME/.cache}/kelbo-dravlon
  prefix=$cache/qt-$upstream-mingw-$recipe

  if [ "${1:-}" = --prefix ]; then
    echo "$prefix"
    exit 0
  fi
  if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
  fi

  jobs=${KELBO_QT_JOBS:-$(nproc)}
  [ "$jobs" -gt 10 ] && jobs=10
  work=$cache/work-$upstream-$recipe
  rm -rf "$work" "$prefix"
  mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial"

  # The archive and suite the host Qt came from, as apt itself reports them, so the source comes
  # from the same place as the binaries.
  origin=$(apt-cache policy qt6-base-dev | awk -v v="$host_version" '
    $1 == "***" || $1 == v { seen = ($1 == "***" ? $2 : $1) == v; next }
    seen && $2 ~ /^[a-z]+:\/\// { split($3, s, "/"); print $2, s[1], s[2]; exit }')
  [ -n "$origin" ] || {
    echo "qt-windows: apt names no archive for qt6-base-dev $host_version" >&2
    exit 1
  }
  read -r uri suite component <<<"$origin"
  echo "deb-src $uri $suite $component" >"$work/apt/sources.list"
  apt_private=(-o "Dir::Etc::SourceList=$work/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache"
    -o Debug::NoLocking=1 -o "APT::Sandbox::User=$(id -un)")

  start=$(date +%s)
  echo "qt-windows: fetching the qt6-base $host_version source"
  apt-get "${apt_private[@]}" -q update </dev/null >"$work/apt-update.log" 2>&1 || {
    cat "$work/apt-update.log" >&2
    exit 1
  }
  (cd "$work" && apt-get "${apt_private[@]}" -q --download-only source "qt6-base=$host_version" \
    </dev/null >apt-source.log 2>&1) || {
    cat "$work/apt-source.log" >&2
    exit 1
  }
  (cd "$work" && dpkg-source --no-check -x qt6-base_*.dsc src >dpkg-source.log 2>&1) || {
    cat "$work/dpkg-source.log" >&2
    exit 1
  }
  fetched=$(date +%s)

  # Only what the program and its tests use: Core, Gui, Widgets, Test (and OpenGL, which Qt's
  # Windows platform plugin will not build without), the bundled third-party libraries rather
  # than the host's Linux ones.
  off=(sql network dbus printsupport xml concurrent icu glib tabletevent
    system_zlib system_pcre2 system_harfbuzz system_freetype system_libpng system_libjpeg
    system_jpeg system_doubleconversion system_md4c)
  features=()
  for f in "${off[@]}"; do features+=("-DFEATURE_$f=OFF"); done

  echo "qt-windows: configuring"
  cmake -G Ninja -S "$work/src" -B "$work/build" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-posix.cmake" \
    -DCMAKE_CROSSCOMPILING_EMULATOR= \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DBUILD_SHARED_LIBS=ON \
    "${features[@]}" </dev/null >"$work/configure.log" 2>&1 || {
    tail -60 "$work/configure.log" >&2
    exit 1
  }
  configured=$(date +%s)
  echo "qt-windows: building with $jobs jobs"
  cmake --build "$work/build" -j"$jobs" </dev/null >"$work/build.log" 2>&1 || {
    grep -B2 -A12 -m3 'error' "$work/build.log" >&2 || tail -60 "$work/build.log" >&2
    exit 1
  }
  cmake --install "$work/build" </dev/null >"$work/install.log" 2>&1 || {
    tail -30 "$work/install.log" >&2
    exit 1
  }
  built=$(date +%s)

  # What the zip's licence notice names: the source the DLLs were built from.
  cp "$work/src/debian/copyright" "$prefix/debian-copyright"
  for f in LICENSES/LGPL-3.0-only.txt LICENSES/GPL-2.0-only.txt LICENSES/GPL-3.0-only.txt; do
    [ -f "$work/src/$f" ] && cp "$work/src/$f" "$prefix/"
  done
  printf 'qt6-base %s\n' "$host_version" >"$prefix/source-package"
  printf 'fetch %ss, configure %ss, build and install %ss\n' $((fetched - start)) \
    $((configured - fetched)) $((built - configured)) >"$prefix/build-time"
  rm -rf "$work"
  touch "$prefix/.complete"
  echo "$prefix"
}
main "$@"
