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

# Runs inside the virtual display: a window manager first (when there is one), then the tool.
session=$(cat <<'SESSION'
set -euo pipefail
wm_pid=""
if command -v openbox >/dev/null 2>&1; then
  openbox --sm-disable >/dev/null 2>&1 &
  wm_pid=$!
  # Wait until the window manager has announced itself on the root window (at most 5 s).
  for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
fi
status=0
"$TOOL" "$OUT" || status=$?
"$TOOL" "$OUT/en" "$ENGLISH" || status=$?
[ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
exit "$status"
SESSION
)
TOOL="$tool" OUT="$out" ENGLISH="$english" XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}" \
  xvfb-run -a -s "-screen 0 1280x800x24 -dpi 96" bash -c "$session"

echo "Screenshots in $out:"
ls -1 "$out" "$out/en"
