#!/usr/bin/env bash
# Installs the Windows installer silently into a throwaway Wine prefix, checks what it put
# there (both programs, the English library, README, licence, the Start menu entry, the
# uninstall entry), runs the installed updater's --version, uninstalls silently and checks that
# nothing of it is left.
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
            README.txt LICENSE.txt uninstall.exe; do
  [ -f "$installed/$file" ] || fail "not installed: $file"
done
[ -f "$shortcut" ] || fail "no Start menu entry"
"$wine" reg query "$key" /v DisplayName </dev/null 2>/dev/null | grep -q 'VLX880GW Updater' || fail "no uninstall entry"
version=$("$wine" "$installed/bin/vlx880gw-update.exe" --version </dev/null 2>/dev/null | tr -d '\r')
echo "   installed: $version"
[ -n "$version" ] || fail "the installed updater did not answer --version"

# The uninstaller copies itself away and goes on from there; the server ends when it has.
"$wine" "$installed/uninstall.exe" /S </dev/null >/dev/null 2>&1 || fail "the silent uninstall failed"
wineserver -w
[ ! -e "$drive_c/Program Files/Kessmor" ] || fail "left behind: $(cd "$installed" && find . -mindepth 1 | tr '\n' ' ')"
[ ! -e "$(dirname "$shortcut")" ] || fail "the Start menu entry is left"
if "$wine" reg query "$key" </dev/null >/dev/null 2>&1; then fail "the uninstall entry is left"; fi
echo "   installed, used and uninstalled cleanly"
