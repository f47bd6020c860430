#!/usr/bin/env bash
# CI: builds the Debian package (scripts/package.sh, lintian included), installs it as a user
# would with apt-get, checks the installed files with their validators, runs the installed
# programs (--version, and an update against the installed simulator with --dir), then purges
# the package and checks that nothing of it is left. Needs root (apt-get, dpkg).
# Usage: scripts/ci-package.sh [BUILD_DIR]    (default build-package/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib/common.sh"
build=${1:-"$root/build-package"}
started=$(date +%s)
say() { printf '\n== %s\n' "$*"; }
fail() { echo "ci-package.sh: $*" >&2; exit 1; }

"$root/scripts/package.sh" "$build"
deb=$(ls "$build"/vlx880gw_*.deb)

work=$(mktemp -d)
sim_pid=""
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

say "Installing $(basename "$deb") with apt-get"
export DEBIAN_FRONTEND=noninteractive
vlx_apt_get install -y -qq "$(realpath "$deb")"
dpkg -L vlx880gw >"$work/files"
sed 's/^/   /' "$work/files"

say "Installed files checked with their tools"
desktop-file-validate /usr/share/applications/vlx880gw-ostrevin.desktop
appstreamcli validate --no-net /usr/share/metainfo/com.kessmor.vlx880gw_ostrevin.metainfo.xml
for page in vlx880gw-update vlx880gw-sim VLX880GW_Ostrevin; do
  MANWIDTH=80 man --warnings -l "/usr/share/man/man1/$page.1.gz" >/dev/null 2>"$work/man.err"
  [ ! -s "$work/man.err" ] || { cat "$work/man.err" >&2; fail "man warns about $page.1"; }
  man -w "$page" >/dev/null || fail "man does not find $page"
done
for page in UpDateMng.txt history.conf; do
  MANWIDTH=80 man --warnings 5 "$page" >/dev/null 2>"$work/man.err"
  [ ! -s "$work/man.err" ] || { cat "$work/man.err" >&2; fail "man warns about $page.5"; }
done
test -f /usr/lib/udev/rules.d/60-vlx880gw.rules || test -f /lib/udev/rules.d/60-vlx880gw.rules ||
  fail "the udev rule is not installed"

say "vlx880gw-update --version"
vlx880gw-update --version
# CI has no display: the desktop program runs on Qt's offscreen platform.
QT_QPA_PLATFORM=offscreen VLX880GW_Ostrevin --version
vlx880gw-sim --version

say "An update against the installed simulator, files from --dir: its sample folder"
vlx880gw-sim --make-sample "$work/sample" EU
vlx880gw-update --check --dir "$work/sample" >/dev/null || fail "vlx880gw-update --check refused the sample"
vlx_start_sim "$work" vlx880gw-sim --region EU --line-speed off || fail "vlx880gw-sim named no device"
sim_pid=$vlx_sim_pid
device=$vlx_sim_device
status=0
vlx880gw-update --dir "$work/sample" --port "$device" --history-db "$work/history.sqlite3" || status=$?
kill -TERM "$sim_pid"
wait "$sim_pid" || true
sim_pid=""
[ "$status" -eq 0 ] || fail "the installed vlx880gw-update ended with status $status"

say "The run's report as PDF, by the installed report program (the updater links no Qt)"
vlx880gw-update --history-db "$work/history.sqlite3" --report 1 --pdf "$work/report.pdf" ||
  fail "the installed vlx880gw-update wrote no PDF"
[ "$(head -c 5 "$work/report.pdf")" = "%PDF-" ] || fail "the installed vlx880gw-update wrote no PDF"
! ldd /usr/bin/vlx880gw-update | grep -i 'libQt' || fail "the installed vlx880gw-update links Qt (above)"

say "Purging the package"
vlx_apt_get purge -y -qq vlx880gw
if dpkg-query -W -f='${Status}\n' vlx880gw 2>/dev/null | grep -qv 'not-installed'; then
  fail "dpkg still knows vlx880gw: $(dpkg-query -W -f='${Status}' vlx880gw)"
fi
left=()
while IFS= read -r path; do
  [ -z "$path" ] && continue
  # Directories that other packages share (/usr/bin, /usr/share/man/man1...) stay.
  if [ -d "$path" ] && [ ! -L "$path" ]; then
    case $path in */vlx880gw | */vlx880gw/*) left+=("$path") ;; esac
  elif [ -e "$path" ] || [ -L "$path" ]; then
    left+=("$path")
  fi
done <"$work/files"
[ ${#left[@]} -eq 0 ] || fail "left behind after purge: ${left[*]}"
hash -r
command -v vlx880gw-update >/dev/null && fail "vlx880gw-update is still on PATH"

say "Package built, installed, run and purged in $(($(date +%s) - started)) s"
