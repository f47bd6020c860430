#!/usr/bin/env bash
# The production station end to end on a virtual X server (Xvfb): the built desktop program
# with --station against the built simulator serving four units on pseudo-terminals at the real
# line speed (unit 2 refuses a verify, unit 4 is of another region), with pictures of the
# window while the units are updated and once every unit has ended (its record is in the run's
# own history file). The PNG files go to BUILD_DIR/screenshots/station/ (Japanese) and
# .../station/en/ (the English resource library beside a copy of the program). Window frames
# are drawn when openbox is installed. The test suite runs the same station checked and fast
# (tests/e2e/station_under_xvfb_test.cpp).
# Usage: scripts/station-screenshots.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
out="$build/screenshots/station"
jobs=${VLX_JOBS:-$(nproc)}

cmake --build "$build" -j "$jobs" --target VLX880GW_Ostrevin vlx880gw-sim vlx880gw-update vlx_english_resources
program=$(find "$build" -path "$build/tests" -prune -o -type f -name VLX880GW_Ostrevin -perm -u+x -print | head -n 1)
sim=$(find "$build" -type f -name vlx880gw-sim -perm -u+x | head -n 1)
update=$(find "$build" -path "$build/tests" -prune -o -type f -name vlx880gw-update -perm -u+x -print | head -n 1)
english=$(find "$build/share/vlx880gw/en" -name VLX880GW_Ostrevin.dll | head -n 1)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '#T# Station E2E\r\n#V# 1.0\r\n#D# EU\r\n#S# 0\r\n#E# 12\r\n' >"$work/UpDateMng.txt"
head -c 32768 /dev/urandom >"$work/VLX880GW_RF_Firm.bin"
mkdir -p "$work/en"
cp "$program" "$work/en/VLX880GW_Ostrevin"
cp "$english" "$work/en/VLX880GW_Ostrevin.dll"

rm -rf "$out"
mkdir -p "$out/en"

# Runs inside the virtual display: for each language the simulator and the station, with
# pictures while it runs and once every unit has ended.
session=$(cat <<'SESSION'
set -euo pipefail
status=0
shoot() {  # PROGRAM OUT_DIR
  "$SIM" --units 4 --region EU,EU,EU,US --fault 'verify:block=10:status=0x15:unit=2' >"$WORK/sim.out" 2>"$WORK/sim.err" &
  local sim_pid=$! shot=0
  for _ in $(seq 50); do
    [ "$(wc -l <"$WORK/sim.out")" -ge 4 ] && break
    sleep 0.1
  done
  mapfile -t ports <"$WORK/sim.out"
  local args=(--station --dir "$WORK")
  for port in "${ports[@]}"; do args+=(--port "$port"); done
  rm -f "$WORK/history.sqlite3"*
  "$SHOTS" --running "$2/station-running.png" "$UPDATE" "$WORK/history.sqlite3" 4 "$2/station-ended.png" \
    -- "$1" "${args[@]}" >"$2/station.log" 2>&1 || shot=$?
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" || true
  return "$shot"
}
shoot "$PROGRAM" "$OUT" || status=$?
shoot "$WORK/en/VLX880GW_Ostrevin" "$OUT/en" || status=$?
exit "$status"
SESSION
)
PROGRAM="$program" SIM="$sim" UPDATE="$update" SHOTS="$root/scripts/lib/station-shots.sh" WORK="$work" OUT="$out" \
  LANGUAGE=ja "$root/scripts/lib/virtual-display.sh" bash -c "$session"

echo "Screenshots in $out:"
ls -1 "$out" "$out/en"
