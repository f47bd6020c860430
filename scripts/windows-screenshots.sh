#!/usr/bin/env bash
# Screenshots of the Windows desktop program under Wine on a virtual X server (Xvfb): the main
# dialog, the box of a folder without UpDateMng.txt and the box of a run without a unit (in
# Japanese, with IPAGothic standing in for "MS UI Gothic"), and the English main dialog with
# its About box. The PNG files go to BUILD_DIR/screenshots/.
# Usage: scripts/windows-screenshots.sh [BUILD_DIR]   (default build-win, built beforehand by
# scripts/ci-windows.sh or the windows preset)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-win"}
program="$build/bin/VLX880GW_Ostrevin.exe"
out="$build/screenshots"
[ -x "$program" ] || { echo "windows-screenshots.sh: $program is missing: build it first" >&2; exit 1; }

. "$root/scripts/lib/common.sh"
work=$(mktemp -d)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT

rm -rf "$out"
mkdir -p "$out"
vlx_wine_prefix "$build/wine-prefix-screenshots"
# The pictures are taken of real windows on the virtual X server, not on the null driver that
# the booted prefix uses for the tests.
"$wine" reg delete 'HKCU\Software\Wine\Drivers' /v Graphics /f </dev/null >/dev/null 2>&1 || true
wineserver -w

"$root/scripts/make-sample.sh" "$work/sample" EU 8 10 >/dev/null
mkdir -p "$work/empty"
sample="Z:${work//\//\\}\\sample"
empty="Z:${work//\//\\}\\empty"

session=$(cat <<'SESSION'
set -euo pipefail
openbox --sm-disable >/dev/null 2>&1 &
for _ in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

# The newest visible window of the program, waiting up to 30 s for it to be there and
# drawn; $1: how many of them must exist.
window() {
  local want=${1:-1} ids=""
  for _ in $(seq 300); do
    ids=$(xdotool search --onlyvisible --classname 'vlx880gw_ostrevin.exe' 2>/dev/null || true)
    [ "$(printf '%s\n' "$ids" | grep -c .)" -ge "$want" ] && break
    sleep 0.1
  done
  sleep 2.5
  printf '%s\n' "$ids" | tail -n 1
}
# The window with the frame the window manager drew around it (its title bar holds the
# dialog's caption).
shot() {
  local X Y WIDTH HEIGHT SCREEN
  eval "$(xdotool getwindowgeometry --shell "$1")"
  local left=$((X > 8 ? X - 8 : 0)) top=$((Y > 58 ? Y - 58 : 0))
  xwd -silent -root | convert xwd:- -crop "$((WIDTH + 16))x$((HEIGHT + 36))+$left+$top" +repage "png:$OUT/$2.png"
  echo "   $2.png"
}
stop() { wineserver -k 2>/dev/null || true; sleep 1; }

LANGUAGE=ja "$WINE" "$PROGRAM" --dir "$SAMPLE" --port COM99 </dev/null >/dev/null 2>&1 &
main=$(window)
shot "$main" ja-main-dialog
# The update button at its place in the template (7,7 70x27 dialog units): its middle.
xdotool mousemove --window "$main" 60 50 click 1
box=$(window 2)
shot "$box" ja-open-error-box
stop

LANGUAGE=ja "$WINE" "$PROGRAM" --dir "$EMPTY" </dev/null >/dev/null 2>&1 &
shot "$(window)" ja-missing-control-file-box
stop

LANGUAGE=en "$WINE" "$PROGRAM" --dir "$SAMPLE" --port COM99 </dev/null >/dev/null 2>&1 &
main=$(window)
shot "$main" en-main-dialog
xdotool windowactivate --sync "$main" key F1 2>/dev/null || xdotool key F1
about=$(window 2)
# Its contents come out black from the root window here (another visual), so the window is
# taken on its own, without the frame.
xwd -silent -id "$about" | convert xwd:- "png:$OUT/en-about-box.png"
echo "   en-about-box.png"
stop
SESSION
)
WINE="$wine" PROGRAM="$program" SAMPLE="$sample" EMPTY="$empty" OUT="$out" \
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c "$session"
echo "windows-screenshots.sh: pictures in $out"
