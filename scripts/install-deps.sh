#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need. Idempotent: packages
# already present are skipped, and apt is only asked when something is missing.
set -euo pipefail
. "$(dirname "$0")/lib/common.sh"

packages=(
  build-essential cmake ninja-build pkg-config git ccache
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libudev-dev libcli11-dev nlohmann-json3-dev nettle-dev libsqlite3-dev poppler-utils
  # the factory database's client library, and the server its tests start
  libpq-dev postgresql
  qt6-base-dev qt6-base-dev-tools libgl-dev
  binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  xvfb xauth x11-utils fonts-ipafont-gothic openbox imagemagick
  help2man dpkg-dev lintian desktop-file-utils appstream shared-mime-info libxml2-utils
  man-db bash-completion zsh fish
)

vlx_apt_install "${packages[@]}"
