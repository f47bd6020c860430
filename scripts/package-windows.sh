#!/usr/bin/env bash
# Builds the Windows programs (mingw-w64 cross build) and packs them into
# build-win/vlx880gw-<version>-win64.zip: the desktop program, the command-line updater, the
# English resource library, the README, the licence and SQLite's notice, laid out as an installation (bin/,
# share/), so that the programs find their English library as they do when installed on Linux;
# and the installer build-win/vlx880gw-<version>-win64-setup.exe (NSIS) with the same files, a
# Start menu entry and an uninstaller.
# Usage: scripts/package-windows.sh   (VLX_JOBS; VLX_WINDOWS_BUILD_DIR, default build-win/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib/common.sh"
win_build=${VLX_WINDOWS_BUILD_DIR:-"$root/build-win"}
jobs=${VLX_JOBS:-$(nproc)}

"$root/scripts/install-windows-deps.sh"
vlx_configure_windows "$win_build"
cmake --build "$win_build" -j "$jobs" --target vlx880gw-update VLX880GW_Ostrevin vlx_english_resources

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$win_build/CMakeCache.txt")
name="vlx880gw-$version-win64"
stage="$win_build/package/$name"
rm -rf "$win_build/package"
cmake --install "$win_build" --prefix "$stage" --strip >/dev/null
# Windows tools read the README and the licence as text files with CR LF line ends.
for file in README.md LICENSE; do
  sed 's/\r*$/\r/' "$root/$file" >"$stage/${file%.md}.txt"
done
# The notice of the third-party code inside the programs (SQLite, for the history).
sed 's/\r*$/\r/' "$root/packaging/windows/SQLITE-NOTICE.txt" >"$stage/SQLITE-NOTICE.txt"
zip="$win_build/$name.zip"
rm -f "$zip"
(cd "$win_build/package" && cmake -E tar cf "$zip" --format=zip "$name")
echo "$zip"

setup="$win_build/$name-setup.exe"
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$setup" "$root/packaging/windows/vlx880gw.nsi" >/dev/null
echo "$setup"
