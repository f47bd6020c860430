#!/usr/bin/env bash
# Installs the Debian packages that the Windows build and its tests under Wine need, on top of
# scripts/install-deps.sh: the mingw-w64 cross compiler with POSIX threads, its tools, Wine,
# NSIS for the installer, a Japanese font for the dialogs and what the screenshots need.
# Idempotent like install-deps.sh.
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
