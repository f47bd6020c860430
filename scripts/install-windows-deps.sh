#!/usr/bin/env bash
# Installs the Debian packages that the Windows build and its tests under Wine need, on top of
# scripts/install-deps.sh: the mingw-w64 cross compiler with POSIX threads, its tools, Wine,
# NSIS for the installer, a Japanese font for the dialogs and what the screenshots need.
# Idempotent like install-deps.sh.
set -euo pipefail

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

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
