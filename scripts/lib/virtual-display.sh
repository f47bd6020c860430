#!/usr/bin/env bash
# Runs COMMAND... on a virtual X server of its own (Xvfb, 1280x800, 24 bits, 96 dpi) with a
# window manager (openbox, when installed, so that windows get their frames), and returns the
# command's status. The server and the window manager end with the command.
# Needs xvfb-run (Debian's xvfb); scripts/install-deps.sh installs it and openbox.
# Usage: scripts/lib/virtual-display.sh COMMAND [ARG...]
set -euo pipefail
if [ "${1:-}" != --inside-display ]; then
  # Qt complains on every start without a runtime folder; a private one serves, removed below.
  if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d)
    export XDG_RUNTIME_DIR VLX_OWN_RUNTIME_DIR=$XDG_RUNTIME_DIR
  fi
  exec xvfb-run -a -s "-screen 0 1280x800x24 -dpi 96" "$0" --inside-display "$@"
fi
shift
[ -n "${VLX_OWN_RUNTIME_DIR:-}" ] && trap 'rm -rf "$VLX_OWN_RUNTIME_DIR"' EXIT

wm_pid=""
if command -v openbox >/dev/null 2>&1; then
  openbox --sm-disable >/dev/null 2>&1 &
  wm_pid=$!
  # Windows mapped before the window manager has taken the screen keep no frame: wait until it
  # has announced itself on the root window (at most 5 s).
  for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
fi
status=0
"$@" || status=$?
if [ -n "$wm_pid" ]; then
  kill "$wm_pid" 2>/dev/null || true
  wait "$wm_pid" 2>/dev/null || true
fi
exit "$status"
