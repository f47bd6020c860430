#!/usr/bin/env bash
# The Windows stage: builds the programs for 64-bit Windows with mingw-w64 and tests them under
# Wine in a fresh prefix inside the build tree.
#   1. the Windows test suite (ctest through Wine), the Win32 port library's tests against the
#      simulated unit on a pseudo-terminal mapped as a COM port;
#   2. end to end: vlx880gw-update.exe --port COMn updates the Linux vlx880gw-sim, once
#      successfully and once with a refused verification (its code and exit status); then three
#      updates at once, again and again, each of which must end, its output included, in time;
#   3. the desktop program VLX880GW_Ostrevin.exe driven by tests/bin/dialog_driver.exe through a
#      whole update of vlx880gw-sim (the missing-control-file case runs in ctest), and a check
#      that its manifest (common controls version 6, for the link control) is a resource of it;
#   4. the update history that the runs of 2 and 3 left in the prefix's %LOCALAPPDATA%, listed
#      and one record's report written by vlx880gw-update.exe.
# The dialogs run on Wine's null graphics driver, without an X server.
# VLX_WINDOWS_SCREENSHOTS=1 also takes the screenshots (scripts/windows-screenshots.sh);
# VLX_WINDOWS_INSTALLER=1 also builds the zip and the installer (scripts/package-windows.sh) and
# installs, uses and uninstalls it silently (scripts/test-windows-installer.sh).
# Usage: scripts/ci-windows.sh   (VLX_JOBS, VLX_BUILD_DIR for the Linux simulator's build,
# VLX_WINDOWS_BUILD_DIR for the Windows build; defaults build/ and build-win/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib/common.sh"
linux_build=${VLX_BUILD_DIR:-"$root/build"}
win_build=${VLX_WINDOWS_BUILD_DIR:-"$root/build-win"}
jobs=${VLX_JOBS:-$(nproc)}
started=$(date +%s)

say() { printf '\n== %s\n' "$*"; }

say "Installing Debian packages (scripts/install-windows-deps.sh)"
"$root/scripts/install-windows-deps.sh"

say "Building the Linux simulated unit into $linux_build"
VLX_BUILD_TARGETS="vlx880gw-sim" "$root/scripts/build.sh" "$linux_build"
sim="$linux_build/bin/vlx880gw-sim"

say "Building for Windows into $win_build"
vlx_configure_windows "$win_build"
cmake --build "$win_build" -j "$jobs"
update_exe="$win_build/bin/vlx880gw-update.exe"
desktop_exe="$win_build/bin/VLX880GW_Ostrevin.exe"
driver_exe="$win_build/tests/bin/dialog_driver.exe"

say "The desktop program carries its manifest (common controls version 6) as a resource"
# The resource directory of the PE file: type 24 (manifest), id 1 (the process's own).
python3 - "$desktop_exe" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
pe = struct.unpack_from('<I', data, 0x3C)[0]
sections, optional_size = struct.unpack_from('<H', data, pe + 6)[0], struct.unpack_from('<H', data, pe + 20)[0]
table = pe + 24 + optional_size
rsrc = None
for i in range(sections):
    name, _, virtual, raw_size, raw = struct.unpack_from('<8sIIII', data, table + 40 * i)
    if name.rstrip(b'\0') == b'.rsrc':
        rsrc = (virtual, raw)
if rsrc is None:
    sys.exit('no resource section')
def entries(offset):
    named, ids = struct.unpack_from('<HH', data, rsrc[1] + offset + 12)
    for n in range(named + ids):
        key, target = struct.unpack_from('<II', data, rsrc[1] + offset + 16 + 8 * n)
        yield key, target
for key, target in entries(0):
    if key == 24 and target & 0x80000000:
        for name, language_dir in entries(target & 0x7FFFFFFF):
            if name == 1 and language_dir & 0x80000000:
                for _, leaf in entries(language_dir & 0x7FFFFFFF):
                    rva, size = struct.unpack_from('<II', data, rsrc[1] + leaf)
                    text = data[rva - rsrc[0] + rsrc[1]:rva - rsrc[0] + rsrc[1] + size].decode('utf-8')
                    if 'Microsoft.Windows.Common-Controls' in text and 'version="6.0.0.0"' in text:
                        print('   manifest resource 1: common controls 6.0.0.0')
                        sys.exit(0)
sys.exit('the program has no manifest resource asking for common controls 6')
PY

work=$(mktemp -d)
sim_pids=()

cleanup() {
  local pid
  for pid in "${sim_pids[@]}"; do
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

say "Fresh Wine prefix $win_build/wine-prefix"
# Booted once into build-win/wine-template and copied for every prefix of the stage.
vlx_wine_prefix "$win_build/wine-prefix"
# One server for the whole run, started by a trivial program whose standard streams are not
# ctest's pipes (a server started under ctest keeps them open, and the first test hangs).
wineserver -p </dev/null >"$work/wineserver.log" 2>&1
"$wine" cmd /c exit </dev/null >/dev/null 2>&1

# Serves a simulated unit with the given options, maps its pseudo-terminal as COM$1 in the
# prefix and leaves its transcript in $work/sim$1.json. At 19200 baud unless unit_line_speed=off.
serve_unit_as_com() {
  local number=$1
  shift
  mkdir -p "$work/unit$number"
  vlx_start_sim "$work/unit$number" "$sim" --region EU --line-speed "${unit_line_speed:-on}" \
    --transcript "$work/sim$number.json" "$@" || {
    sim_pids+=("$vlx_sim_pid")
    exit 1
  }
  sim_pids+=("$vlx_sim_pid")
  ln -sfn "$vlx_sim_device" "$WINEPREFIX/dosdevices/com$number"
}

stop_units() {
  local pid
  for pid in "${sim_pids[@]}"; do
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  sim_pids=()
}

say "Windows tests under Wine (the port tests on COM341: above COM256, which needs the device namespace)"
serve_unit_as_com 341
VLX_TEST_COM_PORT=COM341 ctest --test-dir "$win_build" --output-on-failure -j "$jobs"
stop_units

say "The SetupAPI search on a device registered in a throwaway prefix"
(
  vlx_wine_prefix "$win_build/wine-prefix-devices"
  status=0
  VLX_TEST_REGISTER_PORTS=1 "$wine" "$win_build/tests/bin/unit_setupapi_port_scan_test.exe" \
    </dev/null >"$work/setupapi.out" 2>&1 || status=$?
  tr -d '\r' <"$work/setupapi.out" | grep -E '^\[ +(OK|FAILED|SKIPPED) +\]|Failure|error' | sed 's/^/   /' || true
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
  exit "$status"
)

# The update folder of the end-to-end runs: blocks 8 and 9 of a 32-block image.
sample="$work/sample"
"$root/scripts/make-sample.sh" "$sample" EU 8 10 >/dev/null
sample_windows="Z:${sample//\//\\}"

# Runs the Windows updater on COM$1 and checks its exit status ($2) and last output line ($3).
run_update() {
  local number=$1 want_status=$2 want_last=$3 status=0
  LANGUAGE=ja "$wine" "$update_exe" --dir "$sample_windows" --port "COM$number" \
    </dev/null >"$work/update$number.out" 2>"$work/update$number.err" || status=$?
  local last
  last=$(tr -d '\r' <"$work/update$number.out" | tail -n 1)
  tr -d '\r' <"$work/update$number.out" | sed 's/^/   /'
  if [ "$status" -ne "$want_status" ] || [ "$last" != "$want_last" ]; then
    echo "ci-windows.sh: COM$number: status $status, last line '$last'; wanted $want_status, '$want_last'" >&2
    sed 's/^/   /' "$work/update$number.err" >&2
    exit 1
  fi
}

say "End to end: vlx880gw-update.exe --port COM42 updates vlx880gw-sim"
serve_unit_as_com 42 --sessions 2
run_update 42 0 "アップデート成功"
stop_units
grep -q '"closings": *1' "$work/sim42.json" || { echo "ci-windows.sh: the unit saw no closing command" >&2; exit 1; }

say "End to end: a verification the unit refuses"
serve_unit_as_com 43 --sessions 2 --fault verify:block=8:status=0x15
run_update 43 1 "アップデート失敗(code=-24)"
stop_units

# Drives the desktop program through an update of the unit on COM$1 and checks the result box ($2).
drive_update() {
  local number=$1 want_box=$2 status=0
  LC_ALL=C.UTF-8 LANGUAGE=ja "$wine" "$driver_exe" update "$desktop_exe" "$sample_windows" "COM$number" "$want_box" \
    </dev/null >"$work/driver$number.out" 2>"$work/desktop$number.err" || status=$?
  tr -d '\r' <"$work/driver$number.out" | sed 's/^/   /'
  if [ "$status" -ne 0 ]; then
    echo "ci-windows.sh: the driven update on COM$number failed (status $status)" >&2
    sed 's/^/   /' "$work/desktop$number.err" >&2
    exit 1
  fi
}

say "Three updates at once, 14 times each: every run and its output end within 40 s"
# Each run's output is read through pipes to its end, as a calling script reads it: under Wine a
# process of the prefix that an update started could hold the update's standard error open for
# a minute after its end while other updates ran. Units at full speed, so that a run takes a few
# seconds; the workers start apart, so that runs overlap in every way.
for number in 46 47 48; do
  unit_line_speed=off serve_unit_as_com "$number" --flash-write-ms 0
done
LANGUAGE=ja python3 "$root/scripts/concurrent-updates.py" --ports COM46,COM47,COM48 --runs 14 --bound 40 \
  --last "アップデート成功" -- "$wine" "$update_exe" --dir "$sample_windows" --port {} --no-history
stop_units
for number in 46 47 48; do
  grep -q '"closings": *14\b' "$work/sim$number.json" || {
    echo "ci-windows.sh: the unit on COM$number did not see 14 closing commands" >&2
    exit 1
  }
done

say "End to end: the desktop program driven through a whole update of vlx880gw-sim on COM44"
serve_unit_as_com 44 --sessions 2
drive_update 44 "アップデート成功"
stop_units
grep -q '"closings": *1' "$work/sim44.json" || { echo "ci-windows.sh: the unit saw no closing command from the desktop program" >&2; exit 1; }

say "End to end: the desktop program and a verification the unit refuses"
serve_unit_as_com 45 --sessions 2 --fault verify:block=8:status=0x15
drive_update 45 "アップデート失敗(code=-24)"
stop_units

say "The update history: every run above left its record in %LOCALAPPDATA%\\VLX880GW"
history_file="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/VLX880GW/history.sqlite3"
[ -f "$history_file" ] || { echo "ci-windows.sh: no history at $history_file" >&2; exit 1; }
"$wine" "$update_exe" --history --json </dev/null >"$work/history.out" 2>"$work/history.err" || {
  echo "ci-windows.sh: vlx880gw-update.exe --history failed" >&2
  sed 's/^/   /' "$work/history.err" >&2
  exit 1
}
# The last four records: the two command-line runs, then the two desktop runs, each with its outcome.
report_id=$(tr -d '\r' <"$work/history.out" | python3 -c '
import json, sys
records = [json.loads(line) for line in sys.stdin if line.strip()][-4:]
got = [(r["program"], r["outcome"], None if r["outcome"] == "succeeded" else r["code"]) for r in records]
want = [("vlx880gw-update", "succeeded", None), ("vlx880gw-update", "update_failed", -24),
        ("VLX880GW_Ostrevin", "succeeded", None), ("VLX880GW_Ostrevin", "update_failed", -24)]
for r in records:
    print("   ", r["id"], r["time_utc"], r["program"], r["outcome"], r["code"], file=sys.stderr)
if got != want:
    sys.exit("ci-windows.sh: the history holds %r, not %r" % (got, want))
print(records[0]["id"])
')
report="$work/report.html"
"$wine" "$update_exe" --report "$report_id" --html "Z:${report//\//\\}" </dev/null >/dev/null 2>"$work/report.err" || {
  echo "ci-windows.sh: vlx880gw-update.exe --report $report_id --html failed" >&2
  sed 's/^/   /' "$work/report.err" >&2
  exit 1
}
grep -q '<html' "$report" || { echo "ci-windows.sh: the report of record $report_id is no HTML page" >&2; exit 1; }
echo "   record $report_id's report: $(wc -c <"$report") bytes of HTML"

if [ "${VLX_WINDOWS_SCREENSHOTS:-0}" = 1 ]; then
  say "Screenshots of the Windows dialogs under Xvfb"
  wineserver -k 2>/dev/null || true
  "$root/scripts/windows-screenshots.sh" "$win_build"
fi

if [ "${VLX_WINDOWS_INSTALLER:-0}" = 1 ]; then
  say "The zip and the installer, installed and uninstalled silently"
  wineserver -k 2>/dev/null || true
  setup=$(VLX_WINDOWS_BUILD_DIR="$win_build" "$root/scripts/package-windows.sh" | tail -n 1)
  "$root/scripts/test-windows-installer.sh" "$setup"
fi

say "Windows stage passed in $(( $(date +%s) - started )) s"
