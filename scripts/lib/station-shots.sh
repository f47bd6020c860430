#!/usr/bin/env bash
# Runs the production station on the display in use (see virtual-display.sh) until it has
# recorded an end for every unit, takes a picture of the screen, and ends the station.
# The station is PROGRAM ARG... (the desktop program with --station and its ports); this script
# adds `--history-db DB`, a history file of the run's own, and counts its records with the
# command-line updater UPDATE. The station's output goes to this script's output.
# --running PNG also takes a picture while the units are updated, VLX_STATION_RUNNING seconds
# (default 4) after the start; VLX_STATION_WAIT (default 60) bounds the wait for the records.
# Exit status: 0 every unit recorded (and the pictures taken), 1 not within the bound, or the
# station ended first (its end is said on standard error).
# Needs ImageMagick's import for the pictures; without it they are left out, with a warning.
# Usage: scripts/lib/station-shots.sh [--running PNG] UPDATE DB UNITS ENDED_PNG -- PROGRAM [ARG...]
set -euo pipefail
running_png=""
if [ "${1:-}" = --running ]; then
  running_png=$2
  shift 2
fi
update=$1 db=$2 units=$3 ended_png=$4
shift 4
[ "${1:-}" = -- ] && shift

shoot() {  # PNG
  if command -v import >/dev/null 2>&1; then
    import -window root "$1"
  else
    echo "station-shots: no picture $1: ImageMagick's import is not installed" >&2
  fi
}

recorded() {  # how many records the history file holds; 0 until the station has made it
  [ -f "$db" ] || { echo 0; return; }
  "$update" --history --json --history-db "$db" 2>/dev/null | wc -l
}

"$@" --history-db "$db" &
station_pid=$!
started=$(date +%s)
bound=${VLX_STATION_WAIT:-60}
status=0
while [ "$(recorded)" -lt "$units" ]; do
  now=$(date +%s)
  if ! kill -0 "$station_pid" 2>/dev/null; then
    wait "$station_pid" && ended=0 || ended=$?
    echo "station-shots: the station ended (status $ended) with $(recorded) of $units units recorded" >&2
    exit 1
  fi
  if [ -n "$running_png" ] && [ $((now - started)) -ge "${VLX_STATION_RUNNING:-4}" ]; then
    shoot "$running_png"
    running_png=""
  fi
  if [ $((now - started)) -ge "$bound" ]; then
    echo "station-shots: only $(recorded) of $units units recorded within $bound s" >&2
    status=1
    break
  fi
  sleep 0.2
done
# The last row is painted just after its record is written.
sleep 0.5
shoot "$ended_png"
kill "$station_pid" 2>/dev/null || true
wait "$station_pid" 2>/dev/null || true
exit "$status"
