#!/usr/bin/env bash
# One check of the staged installation (see CMakeLists.txt beside this file).
# Usage: check_installed.sh CHECK STAGE VENDOR_ID
set -euo pipefail
check=$1 stage=$2 vid=$3
share=$stage/share
fail() { echo "FAIL: $*" >&2; exit 1; }
has() { command -v "$1" >/dev/null 2>&1; }
need() { has "$1" || fail "$1 is not installed (scripts/install-deps.sh installs it)"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

desktop_file=$share/applications/vlx880gw-ostrevin.desktop
station_desktop_file=$share/applications/vlx880gw-ostrevin-station.desktop
mime_file=$share/mime/packages/vlx880gw.xml

case $check in
udev_rule)
  rules=("$stage"/lib/udev/rules.d/*vlx880gw*.rules)
  [ ${#rules[@]} -eq 1 ] && [ -f "${rules[0]}" ] || fail "no udev rule under $stage/lib/udev/rules.d"
  rule=${rules[0]}
  name=$(basename "$rule")
  # uaccess only works when set before 73-seat-late.rules.
  [ "${name%%-*}" -lt 73 ] || fail "$name: the rule must sort before 73-seat-late.rules"
  if has udevadm && udevadm verify --help >/dev/null 2>&1; then
    udevadm verify --resolve-names=never "$rule" || fail "udevadm verify refused $name"
  else
    echo "udevadm verify is not available here: checking the rule's fields"
  fi
  grep -v '^#' "$rule" | grep -q . || fail "$name is empty"
  tty_line=$(grep '^SUBSYSTEM=="tty"' "$rule") || fail "$name has no rule for the tty"
  usb_line=$(grep '^SUBSYSTEM=="usb"' "$rule") || fail "$name has no rule for the USB device"
  for field in "ATTRS{idVendor}==\"$vid\"" 'ATTRS{idProduct}=="0801"' 'TAG+="uaccess"' \
               'ENV{ID_MM_DEVICE_IGNORE}="1"'; do
    grep -qF "$field" <<<"$tty_line" || fail "the tty rule lacks $field: $tty_line"
  done
  for field in "ATTR{idVendor}==\"$vid\"" 'ATTR{idProduct}=="0801"' 'ENV{ID_MM_DEVICE_IGNORE}="1"'; do
    grep -qF "$field" <<<"$usb_line" || fail "the USB device rule lacks $field: $usb_line"
  done
  # Every key is one that udev knows, with a sound operator, and every line of a rule ends
  # where it should: a typo would make udev skip the line silently.
  grep -v '^#' "$rule" | grep . | grep -v '^LABEL=' | tr ',' '\n' | sed 's/^ *//' | while read -r pair; do
    [[ $pair =~ ^(ACTION|SUBSYSTEM|ENV\{[A-Z_]+\}|ATTRS?\{[A-Za-z]+\}|TAG|GOTO)(==|!=|\+=|=)\"[^\"]*\"$ ]] ||
      fail "not a udev key and value: '$pair'"
  done
  goto=$(sed -n 's/.*GOTO="\([^"]*\)".*/\1/p' "$rule")
  grep -q "^LABEL=\"$goto\"" "$rule" || fail "GOTO target $goto has no LABEL"
  ;;
desktop_entry)
  need desktop-file-validate
  grep -q "^MimeType=." "$desktop_file" || fail "the desktop entry has no MimeType"
  # The single-unit program's entry and the production station's.
  for entry in "$desktop_file" "$station_desktop_file"; do
    desktop-file-validate "$entry" || fail "desktop-file-validate refused $entry"
    for key in Name 'Name\[ja\]' Comment Categories Exec Icon; do
      grep -q "^$key=." "$entry" || fail "$entry has no $key"
    done
    program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
    [ -x "$stage/bin/$program" ] || fail "Exec of $entry names $program, which is not installed"
  done
  grep -q '^Exec=VLX880GW_Ostrevin --station$' "$station_desktop_file" || fail "the station entry does not start the station"
  ;;
mime_type)
  need update-mime-database
  need xmllint
  xmllint --noout "$mime_file"
  mkdir -p "$work/mime/packages"
  cp "$mime_file" "$work/mime/packages/"
  update-mime-database "$work/mime"
  type=$(awk -F: '$3 == "UpDateMng.txt" { print $2 }' "$work/mime/globs2")
  [ -n "$type" ] || fail "no glob for UpDateMng.txt in the MIME database"
  grep -q "^$type text/plain$" "$work/mime/subclasses" || fail "$type is not a kind of text/plain"
  # The desktop program is offered for exactly that type.
  if [ -f "$desktop_file" ]; then
    grep -q "^MimeType=.*$type;" "$desktop_file" || fail "the desktop entry does not name $type"
  fi
  ;;
metainfo)
  need appstreamcli
  files=("$share"/metainfo/*.metainfo.xml)
  [ -f "${files[0]}" ] || fail "no metainfo installed"
  appstreamcli validate --no-net --pedantic "${files[0]}" || fail "appstreamcli refused the metainfo"
  grep -qi "<modalias>usb:v${vid}p0801d\*</modalias>" "${files[0]}" || fail "no modalias for usb:v${vid}p0801"
  launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "${files[0]}")
  [ -f "$share/applications/$launchable" ] || fail "the launchable $launchable is not installed"
  ;;
man_pages)
  need man
  for program in "$stage"/bin/*; do
    name=$(basename "$program")
    page=$share/man/man1/$name.1.gz
    [ -f "$page" ] || fail "no manual page for $name"
    MANWIDTH=80 man --warnings -l "$page" >"$work/$name.txt" 2>"$work/$name.err" || fail "man -l $page failed"
    [ ! -s "$work/$name.err" ] || { cat "$work/$name.err" >&2; fail "man warns about $name.1"; }
    for section in NAME SYNOPSIS DESCRIPTION 'EXIT STATUS' FILES 'UDEV RULE' ENVIRONMENT; do
      grep -q "^$section\$" "$work/$name.txt" || fail "$name.1 has no $section section"
    done
    grep -q -- '--version' "$work/$name.txt" || fail "$name.1 does not list the options"
  done
  # The option parser's notation and advice that only holds in a build tree stay out.
  if grep -HnE 'Excludes:|Needs:|:U?INT in \[|TEXT:\{|^ {7}-.*[A-Z]=[^ ]+$|build/' "$work"/*.txt; then
    fail "parser notation or build-tree advice in a manual page (above)"
  fi
  examples=$(sed -n '/^EXAMPLES$/,/^[A-Z]/p' "$work/vlx880gw-update.txt")
  for command in 'vlx880gw-update --dir' 'vlx880gw-update --check' 'vlx880gw-update --list' \
                 'vlx880gw-update --all --json' 'udevadm trigger'; do
    grep -qF -- "$command" <<<"$examples" || fail "vlx880gw-update.1 has no example of $command"
  done
  # Examples one to a line: a line that holds two commands was filled into a paragraph.
  if grep -nE 'vlx880gw-sim .*vlx880gw-(sim|update) ' "$work/vlx880gw-sim.txt"; then
    fail "vlx880gw-sim.1 runs examples together (above)"
  fi
  for command in 'vlx880gw-sim --make-sample' 'vlx880gw-sim --link' 'vlx880gw-update --dir'; do
    grep -qE "^ +$command" "$work/vlx880gw-sim.txt" || fail "vlx880gw-sim.1 does not show the try-out's $command"
  done
  if [ -f "$work/VLX880GW_Ostrevin.txt" ]; then
    # The station: what it does, and how it is started.
    grep -q '^PRODUCTION STATION$' "$work/VLX880GW_Ostrevin.txt" || fail "VLX880GW_Ostrevin.1 does not describe the station"
    examples=$(sed -n '/^EXAMPLES$/,/^[A-Z]/p' "$work/VLX880GW_Ostrevin.txt")
    for command in 'VLX880GW_Ostrevin --dir' 'VLX880GW_Ostrevin --station --dir' 'vlx880gw-sim --units 4' \
                   'vlx880gw-update --report'; do
      grep -qF -- "$command" <<<"$examples" || fail "VLX880GW_Ostrevin.1 has no example of $command"
    done
    said=$(sed -n '/^DESCRIPTION$/,/^OPTIONS$/p' "$work/VLX880GW_Ostrevin.txt" | tr -s ' \n' '  ' |
           grep -o 'read from the folder' | wc -l)
    [ "$said" -eq 1 ] || fail "VLX880GW_Ostrevin.1 describes the program $said times"
  fi
  # The update folder's format, section 5.
  page=$share/man/man5/UpDateMng.txt.5.gz
  [ -f "$page" ] || fail "no manual page UpDateMng.txt(5)"
  MANWIDTH=80 man --warnings -l "$page" >"$work/format.txt" 2>"$work/format.err" || fail "man -l $page failed"
  [ ! -s "$work/format.err" ] || { cat "$work/format.err" >&2; fail "man warns about UpDateMng.txt.5"; }
  for section in NAME SYNOPSIS DESCRIPTION 'CONTROL FILE FORMAT' 'FIRMWARE IMAGE' EXAMPLES 'SEE ALSO'; do
    grep -q "^$section\$" "$work/format.txt" || fail "UpDateMng.txt.5 has no $section section"
  done
  for tag in '#T#' '#V#' '#D#' '#S#' '#E#' '#L#'; do
    grep -qF -- "$tag" "$work/format.txt" || fail "UpDateMng.txt.5 does not describe $tag"
  done
  # The history's settings file, section 5: where it is read, the system's file first.
  page=$share/man/man5/history.conf.5.gz
  [ -f "$page" ] || fail "no manual page history.conf(5)"
  MANWIDTH=80 man --warnings -l "$page" >"$work/settings.txt" 2>"$work/settings.err" || fail "man -l $page failed"
  [ ! -s "$work/settings.err" ] || { cat "$work/settings.err" >&2; fail "man warns about history.conf.5"; }
  for section in NAME SYNOPSIS DESCRIPTION FORMAT FILES EXAMPLES 'SEE ALSO'; do
    grep -q "^$section\$" "$work/settings.txt" || fail "history.conf.5 has no $section section"
  done
  for said in /etc/xdg/vlx880gw/history.conf '~/.config/vlx880gw/history.conf' 'url=postgresql://' PGPASSFILE; do
    grep -qF -- "$said" "$work/settings.txt" || fail "history.conf.5 does not say $said"
  done
  ;;
docs)
  # Debian keeps long texts compressed: the README is there as README.md.gz, and nothing in
  # the folder above 4 KiB is left uncompressed.
  doc=$share/doc/vlx880gw
  for file in copyright changelog.gz README.md.gz; do
    [ -f "$doc/$file" ] || fail "$doc/$file is not installed"
  done
  gzip -t "$doc/README.md.gz" "$doc/changelog.gz" || fail "a compressed document is damaged"
  # Read whole first: grep -q leaves at its first match, and zcat's broken pipe would then fail
  # the pipeline now and then.
  readme=$(zcat "$doc/README.md.gz")
  grep -q '^## Quick start' <<<"$readme" || fail "README.md.gz is not the README"
  large=$(find "$doc" -type f ! -name '*.gz' ! -name copyright -size +4k)
  [ -z "$large" ] || fail "left uncompressed: $large"
  ;;
completion)
  bash_completion=/usr/share/bash-completion/bash_completion
  [ -f "$bash_completion" ] || fail "bash-completion is not installed"
  # Completes WORDS... (the last one being completed) in SHELL and prints the candidates: bash
  # through bash-completion, fish by its own completer, zsh with the completion system's
  # calls stood in for (each prints what it would offer, unfiltered by what is typed).
  complete_line() {
    local shell=$1
    shift
    case $shell in
    bash)
      env PATH="$stage/bin:$PATH" bash -c '
        source "$1"; source "$2"; shift 2
        COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
        "$(complete -p "$1" | sed "s/.*-F \([^ ]*\).*/\1/")" "$1" "${!#}" "${COMP_WORDS[COMP_CWORD-1]}"
        printf "%s\n" "${COMPREPLY[@]}"' _ "$bash_completion" "$share/bash-completion/completions/$1" "$@"
      ;;
    fish)
      env PATH="$stage/bin:$PATH" fish --no-config -c 'source $argv[1]; complete -C"$argv[2]"' \
        "$share/fish/vendor_completions.d/$1.fish" "$*" | cut -f1
      ;;
    zsh)
      env PATH="$stage/bin:$PATH" zsh -f -c '
        compadd() {
          local -a offered
          while (( $# )); do
            case $1 in
            -a) shift; offered+=("${(@P)1}") ;;
            -S | -W | -P | -g) shift ;;
            -*) ;;
            *) offered+=("$1") ;;
            esac
            shift
          done
          print -l -- $offered
        }
        _files() { :; }; _message() { :; }; _call_program() { shift; eval "$@"; }
        words=("${@[2,-1]}"); CURRENT=$#words
        source "$1"' _ "$share/zsh/vendor-completions/_$1" "$@"
      ;;
    esac
  }
  for shell in bash zsh fish; do
    command -v "$shell" >/dev/null || fail "$shell is not installed"
    expect() {
      local want=$1; shift
      complete_line "$shell" "$@" | grep -qx -- "$want" || fail "$shell: '$*' does not complete to $want"
    }
    expect --dir vlx880gw-update --d
    expect --check vlx880gw-update --ch
    expect --version vlx880gw-update --ver
    expect --history-send vlx880gw-update --history-se
    expect postgresql:// vlx880gw-update --history-url ""
    expect --region vlx880gw-sim --reg
    expect --line-speed vlx880gw-sim --line
    expect JP vlx880gw-sim --region ""
    expect off vlx880gw-sim --line-speed o
    expect --make-sample vlx880gw-sim --make
    expect EU vlx880gw-sim --make-sample sample E
  done
  ;;
icons)
  for size in 16 32 48 64 128 256; do
    icon=$share/icons/hicolor/${size}x${size}/apps/vlx880gw-ostrevin.png
    [ -f "$icon" ] || fail "no ${size}x${size} icon"
    # Width and height from the PNG header.
    read -r w h < <(od -An -tu1 -j16 -N8 "$icon" | awk '{ print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }')
    [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "the ${size}x${size} icon is ${w}x${h}"
  done
  icon_name=$(sed -n 's/^Icon=//p' "$desktop_file")
  [ "$icon_name" = vlx880gw-ostrevin ] || fail "the desktop entry names icon $icon_name"
  ;;
language)
  # The installed CLI answers in English unless the user's language is Japanese; an empty
  # folder gives the control-file message, which shows which texts are in use.
  [ -f "$share/vlx880gw/en/VLX880GW_Ostrevin.dll" ] || fail "the English resource library is not installed"
  mkdir -p "$work/empty"
  run() { env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG "$@" "$stage/bin/vlx880gw-update" --dir "$work/empty" 2>/dev/null || true; }
  english='The update control file is not valid.'
  japanese='制御ファイルが異常です。'
  while read -r want setting; do
    out=$(run $setting)
    grep -qF -- "${!want}" <<<"$out" || fail "with $setting: expected the $want text, got: $out"
  done <<'CASES'
english LANG=en_US.UTF-8
japanese LANG=ja_JP.UTF-8
english LANG=C
english
japanese LANGUAGE=ja:en LANG=en_US.UTF-8
japanese LC_ALL=ja_JP.UTF-8 LANG=en_US.UTF-8
english LANGUAGE= LC_MESSAGES=de_DE.UTF-8 LANG=ja_JP.UTF-8
CASES
  # A resource library beside the program still wins: a program with the English library
  # beside it speaks English under a Japanese locale.
  mkdir -p "$work/beside"
  cp "$stage/bin/vlx880gw-update" "$work/beside/"
  cp "$share/vlx880gw/en/VLX880GW_Ostrevin.dll" "$work/beside/"
  out=$(env LANG=ja_JP.UTF-8 "$work/beside/vlx880gw-update" --dir "$work/empty" 2>/dev/null || true)
  grep -qF -- "$english" <<<"$out" || fail "the library beside the program did not win: $out"
  ;;
runs)
  # The installed programs, as a technician starts them: the CLI updates the simulator on a
  # pseudo-terminal with the update folder named by --dir, and exits 0; the desktop program
  # answers --help and --version without any display. The update folder is the sample that the
  # installed simulator writes, which the installed updater's --check accepts.
  "$stage/bin/vlx880gw-sim" --make-sample "$work/updates" EU 0 4 >/dev/null ||
    fail "the installed vlx880gw-sim wrote no sample folder"
  env LANG=C "$stage/bin/vlx880gw-update" --check --dir "$work/updates" >"$work/check.out" 2>&1 ||
    { cat "$work/check.out" >&2; fail "vlx880gw-update --check refused the sample folder"; }
  "$stage/bin/vlx880gw-sim" --line-speed off --flash-write-ms 0 >"$work/sim.out" 2>"$work/sim.err" &
  sim=$!
  device=""
  for _ in $(seq 100); do
    IFS= read -r device <"$work/sim.out" 2>/dev/null || true
    [ -n "$device" ] && break
    sleep 0.1
  done
  [ -n "$device" ] || { kill "$sim" 2>/dev/null; fail "the installed vlx880gw-sim named no device"; }
  status=0
  env LANG=C "$stage/bin/vlx880gw-update" --dir "$work/updates" --port "$device" --history-db "$work/h.sqlite3" \
    >"$work/update.out" 2>&1 || status=$?
  kill -TERM "$sim" 2>/dev/null || true
  wait "$sim" || true
  [ "$status" -eq 0 ] || { cat "$work/update.out" >&2; fail "the installed vlx880gw-update ended with status $status"; }
  grep -qF 'Update succeeded' "$work/update.out" || fail "no success line: $(cat "$work/update.out")"
  # The run's report as PDF: the installed updater finds the installed report program, and
  # links no toolkit itself.
  env LANG=C "$stage/bin/vlx880gw-update" --history-db "$work/h.sqlite3" --report 1 --pdf "$work/report.pdf" \
    >"$work/pdf.out" 2>&1 || fail "the installed vlx880gw-update wrote no PDF: $(cat "$work/pdf.out")"
  [ "$(head -c 5 "$work/report.pdf")" = "%PDF-" ] || fail "the installed vlx880gw-update wrote no PDF"
  if ldd "$stage/bin/vlx880gw-update" | grep -i 'libQt'; then
    fail "the installed vlx880gw-update links Qt (above)"
  fi
  if [ -x "$stage/bin/VLX880GW_Ostrevin" ]; then
    for option in --help --version; do
      env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$stage/bin/VLX880GW_Ostrevin" "$option" \
        >"$work/gui.out" 2>&1 || fail "VLX880GW_Ostrevin $option without a display: $(cat "$work/gui.out")"
      grep -q 'VLX880GW_Ostrevin' "$work/gui.out" || fail "VLX880GW_Ostrevin $option printed: $(cat "$work/gui.out")"
    done
  fi
  ;;
*)
  fail "unknown check $check"
  ;;
esac
echo "$check: ok"
