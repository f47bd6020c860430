#!/usr/bin/env bash
# Installs the Windows installer silently into a throwaway Wine prefix, checks what it put
# there (both programs, the English library, README, licence, the Start menu entry, the
# uninstall entry with its size), runs the installed updater's --version, checks that neither
# an install nor an uninstall touches a running program and that a silent install refuses an
# older version unless forced, uninstalls silently and checks that nothing of it is left; then
# installs into a folder below one that was there before and checks that the uninstall leaves
# that one.
# Usage: scripts/test-windows-installer.sh SETUP_EXE [PREFIX_DIR]
set -euo pipefail
setup=$(realpath "${1:?usage: test-windows-installer.sh SETUP_EXE [PREFIX_DIR]}")
. "$(dirname "$0")/lib/common.sh"
# A copy of the prefix that the Windows stage booted (build-win/wine-template), or booted here.
prefix=$(realpath -m "${2:-"$(dirname "$setup")/wine-prefix-installer"}")
trap 'wineserver -k 2>/dev/null || true; [ -n "${VLX_KEEP_PREFIX:-}" ] || rm -rf "$prefix"' EXIT
vlx_wine_prefix "$prefix"

fail() { echo "test-windows-installer.sh: $*" >&2; exit 1; }
drive_c="$WINEPREFIX/drive_c"
installed="$drive_c/Program Files/Kessmor/VLX880GW"
shortcut="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/VLX880GW Updater/VLX880GW_Ostrevin.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\VLX880GW Updater'

"$wine" "$setup" /S </dev/null >/dev/null 2>&1 || fail "the silent install failed"
wineserver -w
for file in bin/VLX880GW_Ostrevin.exe bin/vlx880gw-update.exe share/vlx880gw/en/VLX880GW_Ostrevin.dll \
            README.txt LICENSE.txt SQLITE-NOTICE.txt uninstall.exe; do
  [ -f "$installed/$file" ] || fail "not installed: $file"
done
[ -f "$shortcut" ] || fail "no Start menu entry"
"$wine" reg query "$key" /v DisplayName </dev/null 2>/dev/null | grep -q 'VLX880GW Updater' || fail "no uninstall entry"
version=$("$wine" "$installed/bin/vlx880gw-update.exe" --version </dev/null 2>/dev/null | tr -d '\r')
echo "   installed: $version"
[ -n "$version" ] || fail "the installed updater did not answer --version"
"$wine" reg query "$key" /v EstimatedSize </dev/null 2>/dev/null | grep -q 'REG_DWORD' || fail "no EstimatedSize"

# A running program is neither replaced nor removed: the desktop program stays up on Wine's
# null graphics driver until it is ended.
"$wine" "$installed/bin/VLX880GW_Ostrevin.exe" </dev/null >/dev/null 2>&1 &
running=$!
for _ in $(seq 50); do
  pgrep -f "$installed/bin/VLX880GW_Ostrevin.exe" >/dev/null && break
  sleep 0.2
done
status=0
"$wine" "$setup" /S </dev/null >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "an install over the running program ended with $status, not 2"
# The uninstaller copies itself away and goes on from there (its status is not this one's):
# wait for the copy, which the running program keeps the server from saying by itself.
"$wine" "$installed/uninstall.exe" /S </dev/null >/dev/null 2>&1 || true
copy='Un_[A-Z]\.exe|Au_\.exe'
for _ in $(seq 25); do pgrep -f "$copy" >/dev/null && break; sleep 0.2; done
for _ in $(seq 100); do pgrep -f "$copy" >/dev/null || break; sleep 0.2; done
[ -f "$installed/bin/VLX880GW_Ostrevin.exe" ] || fail "the uninstaller removed the running program"
"$wine" taskkill /f /im VLX880GW_Ostrevin.exe </dev/null >/dev/null 2>&1 || kill "$running" 2>/dev/null || true
wait "$running" 2>/dev/null || true
"$wine" reg query "$key" /v DisplayName </dev/null 2>/dev/null | grep -q 'VLX880GW Updater' ||
  fail "the refused uninstall removed the uninstall entry"
echo "   a running program is neither replaced nor removed"

# An older version over a newer one: refused when silent, done with /FORCE.
"$wine" reg add "$key" /v DisplayVersion /d 99.0.0 /f </dev/null >/dev/null 2>&1
status=0
"$wine" "$setup" /S </dev/null >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "a silent downgrade ended with $status, not 2"
"$wine" "$setup" /S /FORCE </dev/null >/dev/null 2>&1 || fail "a forced downgrade failed"
wineserver -w
"$wine" reg query "$key" /v DisplayVersion </dev/null 2>/dev/null | grep -q '99.0.0' && fail "the forced downgrade kept 99.0.0"
echo "   a silent downgrade is refused unless forced"

# The uninstaller copies itself away and goes on from there; the server ends when it has.
"$wine" "$installed/uninstall.exe" /S </dev/null >/dev/null 2>&1 || fail "the silent uninstall failed"
wineserver -w
[ ! -e "$drive_c/Program Files/Kessmor" ] || fail "left behind: $(cd "$installed" && find . -mindepth 1 | tr '\n' ' ')"
[ ! -e "$(dirname "$shortcut")" ] || fail "the Start menu entry is left"
if "$wine" reg query "$key" </dev/null >/dev/null 2>&1; then fail "the uninstall entry is left"; fi
echo "   installed, used and uninstalled cleanly"

# A folder that was there before the install stays after the uninstall.
mkdir -p "$drive_c/Tools"
"$wine" "$setup" /S '/D=C:\Tools\VLX880GW' </dev/null >/dev/null 2>&1 || fail "the install into C:\Tools failed"
wineserver -w
[ -f "$drive_c/Tools/VLX880GW/bin/vlx880gw-update.exe" ] || fail "not installed into C:\Tools\VLX880GW"
"$wine" "$drive_c/Tools/VLX880GW/uninstall.exe" /S </dev/null >/dev/null 2>&1 || fail "the uninstall from C:\Tools failed"
wineserver -w
[ ! -e "$drive_c/Tools/VLX880GW" ] || fail "C:\Tools\VLX880GW is left"
[ -d "$drive_c/Tools" ] || fail "the uninstaller removed C:\Tools, which it did not make"
echo "   a folder the installer did not make stays"
