#!/usr/bin/env bash
# Builds the Debian package vlx880gw_<version>_<arch>.deb from this tree and checks it with
# lintian. The package is made by CPack's DEB generator from what the build installs (see
# packaging/); its dependencies come from the built programs through dpkg-shlibdeps.
# Usage: scripts/package.sh [BUILD_DIR]    (default build-package/; the .deb lands there)
# The tree must have been configured by scripts/build.sh (or not at all).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-package"}

"$root/scripts/install-deps.sh"

# scripts/build.sh builds with Debian's compiler and linker flags, hardening included, as a
# Debian package is built, and the /usr prefix. A tree that is configured already (CI passes
# the main build/, whose tests have run) keeps its options and is only brought up to date; a
# new one is configured without tests.
extra=()
[ -f "$build/CMakeCache.txt" ] || extra=(-DVLX_BUILD_TESTS=OFF -DVLX_BUILD_BENCHMARKS=OFF)
VLX_DEBIAN_FLAGS=1 "$root/scripts/build.sh" "$build" "${extra[@]}"
rm -f "$build"/vlx880gw_*.deb
(cd "$build" && cpack -G DEB)

debs=("$build"/vlx880gw_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "package.sh: CPack made no package" >&2; exit 1; }
echo "== lintian ${debs[0]##*/}"
lintian --fail-on error --info "${debs[0]}"
echo "Package: ${debs[0]}"
