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
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVLX_WERROR=ON "$@" >/dev/null
targets=()
for t in ${VLX_BUILD_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build" -j "$jobs" "${targets[@]}"
