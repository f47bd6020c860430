#!/usr/bin/env bash
# Configures and builds the project into a build folder.
# Usage: scripts/build.sh [BUILD_DIR] [extra cmake -D options...]
# VLX_BUILD_TARGETS (space-separated) limits the build to those targets; default: everything.
# Warnings are errors here (VLX_WERROR=ON), as in CI; a plain cmake build leaves them warnings.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
shift || true
jobs=${VLX_JOBS:-$(nproc)}
# ccache (scripts/install-deps.sh installs it) makes the second build of the same sources,
# in another tree or another stage, a matter of seconds; paths are taken relative to the
# source tree so that clones in other folders share the cache.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
  export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVLX_WERROR=ON "${launcher[@]}" "$@" >/dev/null
targets=()
for t in ${VLX_BUILD_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build" -j "$jobs" "${targets[@]}"
