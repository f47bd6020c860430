#!/usr/bin/env bash
# Configures and builds the project into a build folder.
# Usage: scripts/build.sh [BUILD_DIR] [extra cmake -D options...]
# VLX_BUILD_TARGETS (space-separated) limits the build to those targets; default: everything.
# Warnings are errors here (VLX_WERROR=ON), as in CI; a plain cmake build leaves them warnings.
# The build is the one the Debian package is made from (Debian's compiler and linker flags,
# hardening included, and the /usr prefix), so that CI packages the very tree its tests ran
# on; VLX_DEBIAN_FLAGS=0 leaves them out (the sanitizer builds, which bring flags of their own).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
shift || true
jobs=${VLX_JOBS:-$(nproc)}

settings=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVLX_WERROR=ON)
# ccache (scripts/install-deps.sh installs it) makes the second build of the same sources,
# in another tree or another stage, a matter of seconds; paths are taken relative to the
# tree so that clones in other folders share the cache.
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
  export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
  settings+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
if [ "${VLX_DEBIAN_FLAGS:-1}" = 1 ] && command -v dpkg-buildflags >/dev/null; then
  # Read only when the tree is configured the first time; the source tree is the package's
  # root for the file-prefix map, wherever the script is started from.
  eval "$(cd "$root" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
  export CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS" LDFLAGS
  settings+=(-DCMAKE_INSTALL_PREFIX=/usr)
fi
cmake -S "$root" -B "$build" "${settings[@]}" "$@" >/dev/null
targets=()
for t in ${VLX_BUILD_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build" -j "$jobs" "${targets[@]}"
