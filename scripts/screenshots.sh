#!/usr/bin/env bash
# Screenshots of the desktop program's dialogs, taken on a virtual X server (Xvfb) with the
# simulated unit in process: the idle dialog, the dialog during a run, the result boxes, the
# version message, the window menu with the About command and the About box (the last two
# with a test resource library whose main dialog has a system menu). The PNG files and a list
# of the window titles go to BUILD_DIR/screenshots/; the same pictures with the English resource
# library to BUILD_DIR/screenshots/en/. Window frames are drawn when openbox is
# installed; without it the pictures show the windows' contents only.
# Usage: scripts/screenshots.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
out="$build/screenshots"
jobs=${VLX_JOBS:-$(nproc)}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVLX_WERROR=ON -DVLX_BUILD_GUI=ON \
  -DVLX_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j "$jobs" --target vlx880gw-screenshots vlx_english_resources
english=$(find "$build/share/vlx880gw/en" -name VLX880GW_Ostrevin.dll | head -n 1)
tool="$build/bin/vlx880gw-screenshots"

rm -rf "$out"
mkdir -p "$out"

# Runs inside the virtual display: the tool in Japanese, then with the English resource library.
session='status=0; "$TOOL" "$OUT" || status=$?; "$TOOL" "$OUT/en" "$ENGLISH" || status=$?; exit "$status"'
TOOL="$tool" OUT="$out" ENGLISH="$english" "$root/scripts/lib/virtual-display.sh" bash -c "$session"

echo "Screenshots in $out:"
ls -1 "$out" "$out/en"
