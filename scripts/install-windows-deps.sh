#!/usr/bin/env bash
# Installs the Debian packages that the Windows build and its tests under Wine need, on top of
# scripts/install-deps.sh: the mingw-w64 cross compiler with POSIX threads, its tools, Wine,
# NSIS for the installer, a Japanese font for the dialogs and what the screenshots need; then
# SQLite's sources from the npm registry (below). Idempotent like install-deps.sh.
set -euo pipefail
. "$(dirname "$0")/lib/common.sh"

"$(dirname "$0")/install-deps.sh"

packages=(
  g++-mingw-w64-x86-64-posix mingw-w64-tools
  wine wine64
  nsis
  fonts-ipafont-gothic
  # the screenshots of the Windows dialogs: a virtual display, a window manager, a tool that
  # presses keys and buttons, and the tools that take and convert the picture
  xvfb xauth openbox xdotool x11-apps imagemagick
)

vlx_apt_install "${packages[@]}"
# npm fetches SQLite's sources below; Debian's nodejs carries it on some machines, npm on others.
vlx_apt_install nodejs
command -v npm >/dev/null || vlx_apt_install npm

# SQLite's sources for the Windows build (the history): the amalgamation that the npm package
# carries, fetched with `npm pack` (which runs nothing and builds nothing, unlike an install)
# and used only when the package's SHA-256 is the one we checked. Only sqlite3.c and sqlite3.h
# are taken out. Skipped when they are there already and match their record.
install_sqlite_sources() (
  dir=$vlx_sqlite_dir
  stamp="$dir/.vlx-checked"
  if [ -f "$stamp" ] && (cd "$dir" && sha256sum --check --status .vlx-checked); then
    exit 0
  fi
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  (cd "$work" && npm pack --silent "$vlx_sqlite_package" >/dev/null)
  tarball=$(find "$work" -maxdepth 1 -name '*.tgz' | head -n 1)
  if [ -z "$tarball" ]; then
    echo "install-windows-deps.sh: npm pack $vlx_sqlite_package gave no package; SQLite's sources are missing" >&2
    exit 1
  fi
  actual=$(sha256sum "$tarball" | cut -d' ' -f1)
  if [ "$actual" != "$vlx_sqlite_package_sha256" ]; then
    echo "install-windows-deps.sh: $vlx_sqlite_package has SHA-256 $actual, not the expected" \
      "$vlx_sqlite_package_sha256: refused (not extracted). Check the registry you use." >&2
    exit 1
  fi
  tar -xzf "$tarball" -C "$work" package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h
  mkdir -p "$dir"
  rm -f "$stamp"
  cp "$work/package/deps/sqlite3/sqlite3.c" "$work/package/deps/sqlite3/sqlite3.h" "$dir/"
  (cd "$dir" && sha256sum sqlite3.c sqlite3.h >.vlx-checked)
  echo "install-windows-deps.sh: SQLite's sources from $vlx_sqlite_package in $dir"
)
install_sqlite_sources
