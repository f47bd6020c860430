#!/usr/bin/env bash
# Builds the Debian package vlx880gw_<version>_<arch>.deb from this tree and checks it with
# lintian. The package is made by CPack's DEB generator from what the build installs (see
# packaging/); its dependencies come from the built programs through dpkg-shlibdeps.
# Usage: scripts/package.sh [BUILD_DIR]    (default build-package/; the .deb lands there)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-package"}
jobs=${VLX_JOBS:-$(nproc)}

"$root/scripts/install-deps.sh"

# Debian's compiler and linker flags, hardening included, as a Debian package is built with.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS" LDFLAGS

# ccache as in scripts/build.sh: a second package build of the same sources is quick.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
  export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DVLX_BUILD_TESTS=OFF -DVLX_BUILD_BENCHMARKS=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$jobs"
rm -f "$build"/vlx880gw_*.deb
(cd "$build" && cpack -G DEB)

debs=("$build"/vlx880gw_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "package.sh: CPack made no package" >&2; exit 1; }
echo "== lintian ${debs[0]##*/}"
lintian --fail-on error --info "${debs[0]}"
echo "Package: ${debs[0]}"
