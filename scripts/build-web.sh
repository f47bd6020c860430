#!/usr/bin/env bash
# Builds the browser updater into build-web/site/: index.html, its scripts, the engine's
# .wasm and the English resource library, static files that any web server can serve (Web
# Serial needs a secure context: https, or http://localhost). Installs what the build needs
# from Debian (emscripten and the resource compiler).
# Usage: scripts/build-web.sh          (VLX_JOBS: parallel jobs, default all cores)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/lib/common.sh
source "$root/scripts/lib/common.sh"
vlx_apt_install emscripten binutils-mingw-w64-x86-64 cmake ninja-build ccache
jobs=${VLX_JOBS:-$(nproc)}

# Debian's emscripten runs its JavaScript tools with Debian's node modules.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
cd "$root"
settings=()
# ccache serves emscripten's compiler as well (see scripts/build.sh for the settings).
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
  export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
  settings+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake --preset web "${settings[@]}" >/dev/null
cmake --build --preset web -j "$jobs" --target vlx_web_site

site=$root/build-web/site
engine=$(($(stat -c %s "$site/vlx_engine.js") + $(stat -c %s "$site/vlx_engine.wasm")))
scripts=0
for f in "$site"/*.js; do scripts=$((scripts + $(stat -c %s "$f"))); done
echo "build-web: $site: the engine $((engine / 1024)) KiB (script and .wasm);" \
     "all scripts and the .wasm $(((scripts + $(stat -c %s "$site/vlx_engine.wasm")) / 1024)) KiB"
