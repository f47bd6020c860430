#!/usr/bin/env bash
# Builds the browser updater into build-web/site/: index.html, its scripts, the engine's
# .wasm and the English resource library, static files that any web server can serve (Web
# Serial needs a secure context: https, or http://localhost). Installs what the build needs
# from Debian (emscripten and the resource compiler). Fails when the site's scripts and the
# .wasm together reach 310 KB (310 000 bytes), the page's budget.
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
# What a browser loads to run an update, the engine's .wasm and every script of the site (the
# engine's and the page's), stays under 310 KB together.
budget=310000
wasm=$(stat -c %s "$site/vlx_engine.wasm")
engine_script=$(stat -c %s "$site/vlx_engine.js")
scripts=0
for f in "$site"/*.js; do scripts=$((scripts + $(stat -c %s "$f"))); done
total=$((scripts + wasm))
echo "build-web: $site: the engine's .wasm $wasm bytes, its script $engine_script bytes," \
     "the page's scripts $((scripts - engine_script)) bytes: $total bytes together (budget $budget)"
if [ "$total" -ge "$budget" ]; then
  echo "build-web: the site's scripts and .wasm take $total bytes, over the budget of $budget" >&2
  exit 1
fi
