#!/usr/bin/env bash
# Installs what is needed, builds, and runs one firmware update against the simulated unit:
# a sample update folder is written to build/sample/, vlx880gw-sim serves a simulated base
# unit (19200 baud emulated) on a pseudo-terminal, and vlx880gw-update updates it through that
# device, showing its progress. Exits with the updater's status (see README, "Command-line
# updater"). When a display is available (DISPLAY or WAYLAND_DISPLAY set), the desktop program
# VLX880GW_Ostrevin is opened on the simulated unit instead, and the script ends when its
# window is closed.
#
# Environment: VLX_BUILD_DIR (default build/), VLX_REGION (default EU), VLX_FIRST_BLOCK and
# VLX_END_BLOCK (default 0 and 32).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib/common.sh"
build=${VLX_BUILD_DIR:-"$root/build"}
bin="$build/bin"
sample="$build/sample"
region=${VLX_REGION:-EU}
first_block=${VLX_FIRST_BLOCK:-0}
end_block=${VLX_END_BLOCK:-32}

sim_pid=""
sim_dir=""

say() { printf '\n== %s\n' "$*"; }

stop_simulator() {
  if [ -n "$sim_pid" ] && kill -0 "$sim_pid" 2>/dev/null; then
    kill -TERM "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  sim_pid=""
  if [ -n "$sim_dir" ] && [ -f "$sim_dir/sim.err" ]; then
    sed 's/^/   /' "$sim_dir/sim.err" >&2 || true
  fi
  [ -n "$sim_dir" ] && rm -rf "$sim_dir"
  sim_dir=""
}
trap stop_simulator EXIT

build_everything() {
  say "Installing Debian packages (scripts/install-deps.sh)"
  "$root/scripts/install-deps.sh"
  say "Building the programs into $build (scripts/build.sh)"
  VLX_BUILD_TARGETS="vlx880gw-update vlx880gw-sim VLX880GW_Ostrevin" "$root/scripts/build.sh" "$build"
}

prepare_sample() {
  say "Sample update folder $sample (region $region, blocks $first_block to $((end_block - 1)))"
  "$root/scripts/make-sample.sh" "$sample" "$region" "$first_block" "$end_block"
  cat "$sample/UpDateMng.txt" | tr -d '\r' | sed 's/^/   /'
}

# Starts vlx880gw-sim in the background and sets `device` to the pseudo-terminal it serves,
# which the tool prints as its first line.
start_simulator() {
  sim_dir=$(mktemp -d)
  vlx_start_sim "$sim_dir" "$bin/vlx880gw-sim" --region "$region" --line-speed on \
    --transcript "$sample/sim-transcript.json"
  sim_pid=$vlx_sim_pid
  device=$vlx_sim_device
  say "Simulated base unit on $device (vlx880gw-sim, 19200 baud emulated)"
}

# One update run with the command-line updater; sets `status` to its exit status.
run_cli_update() {
  say "Updating: vlx880gw-update --dir $sample --port $device"
  set +e
  "$bin/vlx880gw-update" --dir "$sample" --port "$device"
  status=$?
  set -e
}

# With a display, the desktop program is opened on the same simulated unit instead. It reads
# its files from its own folder, so a copy of it is placed in the sample folder.
run_desktop_update() {
  cp "$bin/VLX880GW_Ostrevin" "$sample/VLX880GW_Ostrevin"
  say "Opening the desktop program: $sample/VLX880GW_Ostrevin --port $device (press アップデート, then close the window)"
  set +e
  "$sample/VLX880GW_Ostrevin" --port "$device"
  status=$?
  set -e
}

build_everything
prepare_sample
start_simulator
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  program=VLX880GW_Ostrevin
  run_desktop_update
else
  program=vlx880gw-update
  run_cli_update
fi
stop_simulator
say "$program exited with status $status; the unit's transcript is in $sample/sim-transcript.json"
exit "$status"
