#!/usr/bin/env bash
# Holds the source tree to its layer order: every #include of the project's own code (tests/
# aside) may name only its own folder or a folder below it.
#
#   link -> update -> resources -> history -> platform -> ui -> station -> desktop | cli
#   sim on link; sim/tool also on platform/posix
#   web (the browser updater's engine) on platform/web
#
# platform/dialog, what both window layers share (the dialog's handlers and ending rules), is
# the platform floor's own ground: platform-free, below both window layers. The window layers
# (platform/qt, platform/win32) and the port library (platform/posix) stand on it side by side
# and include none of each other. The dialog (ui/) builds on a window layer, not
# on the port library; the command-line updater has no window, so it includes no window
# layer and no dialog. desktop/ and cli/ include none of each other. The protocol, the engine
# and the application (link/, update/, resources/) and the dialog core (platform/dialog/) use nothing
# outside the project but the C++ standard library: no toolkit, no system header; so does the dialog (ui/), which reaches the
# toolkit only through the window layer, so that one source serves both window layers.
#
# history/ (the update history: its record, the embedded database and the factory queue, the
# per-unit report) stands on the engine and uses database libraries, no system call; the host's
# names and folders are handed in from above. platform/pdf turns a report into a PDF over the
# toolkit's printing alone (no window), so the command-line updater may use it. station/ is the
# production station's platform-free core (the C++ standard library only, with the history
# below it); station/qt/ is its thin shell over Qt, started by the desktop program, and a
# shell for another window layer would stand beside it.
#
# Usage: scripts/check-layers.sh [ROOT]   (ROOT: the source tree, by default this one)
# Prints every include that breaks the order as FILE:LINE and exits 1; a source file in a
# folder that is in no layer fails too. Build trees (folders holding CMakeCache.txt), tests/
# and hidden folders are not read. Needs only bash, find, grep and awk.
set -euo pipefail

root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
if [[ ! -d $root ]]; then
  echo "check-layers: no such folder: $root" >&2
  exit 2
fi
cd "$root"

# Every source file of the tree, as a path relative to it.
sources=$(find . -mindepth 1 \
            \( -type d \( -name '.*' -o -path ./tests -o -exec test -e '{}/CMakeCache.txt' \; \) -prune \) \
            -o -type f \( -name '*.h' -o -name '*.hh' -o -name '*.hpp' -o -name '*.c' -o -name '*.cc' \
                          -o -name '*.cpp' -o -name '*.cxx' -o -name '*.rc' \) -print |
          sed 's|^\./||' | LC_ALL=C sort)
if [[ -z $sources ]]; then
  echo "check-layers: no source files under $root" >&2
  exit 2
fi

# FILE:LINE:TEXT of every include line, then one awk pass that knows every source file (to
# resolve an include relative to the including file, as the compiler tries first).
mapfile -t files <<<"$sources"
{
  printf '%s\n' "${files[@]}"
  printf '%s\n' '--includes--'
  grep -nH -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' -- "${files[@]}" || true
} | LC_ALL=C awk '
function layer(path,   part, n) {
  n = split(path, part, "/")
  if (n < 2) return ""
  if (part[1] == "platform") return (n >= 3 && part[2] in platform_layer) ? "platform/" part[2] : ""
  if (part[1] == "sim" && part[2] == "tool" && n >= 3) return "sim/tool"
  if (part[1] == "station" && part[2] == "qt" && n >= 3) return "station/qt"
  return (part[1] in top_layer) ? part[1] : ""
}
# "a/b/../c/./d" -> "a/c/d"; "" when it climbs out of the tree.
function normal(path,   part, n, i, out, depth) {
  n = split(path, part, "/")
  depth = 0
  for (i = 1; i <= n; i++) {
    if (part[i] == "" || part[i] == ".") continue
    if (part[i] == "..") { if (depth == 0) return ""; depth--; continue }
    stack[++depth] = part[i]
  }
  out = ""
  for (i = 1; i <= depth; i++) out = out (i > 1 ? "/" : "") stack[i]
  return out
}
function dir_of(path) { return sub(/\/[^\/]*$/, "", path) ? path : "" }
function allowed_list(l,   words, n, i, out) {
  n = split(may[l], words, " ")
  out = ""
  for (i = 1; i <= n; i++) out = out (i > 1 ? ", " : "") words[i] "/"
  return out
}
BEGIN {
  split("link update resources history ui station desktop cli sim web", t, " "); for (i in t) top_layer[t[i]] = 1
  split("dialog posix qt win32 web pdf", t, " "); for (i in t) platform_layer[t[i]] = 1
  split("link update resources platform/dialog ui station", t, " "); for (i in t) standard_only[t[i]] = 1
  may["link"]           = "link"
  may["update"]         = "link update"
  may["resources"]      = "link update resources"
  may["history"]        = "link update resources history"
  may["platform/dialog"] = "link update resources platform/dialog"
  may["platform/posix"] = "link update resources platform/posix"
  may["platform/qt"]    = "link update resources platform/dialog platform/qt"
  may["platform/win32"] = "link update resources platform/dialog platform/win32"
  may["platform/web"]   = "link update resources platform/web"
  may["platform/pdf"]   = "link update resources history platform/pdf"
  may["ui"]             = "link update resources platform/dialog platform/qt platform/win32 ui"
  may["station"]        = "link update resources history station"
  may["station/qt"]     = "link update resources history platform/dialog platform/posix platform/qt platform/pdf station station/qt"
  may["desktop"]        = "link update resources history platform/dialog platform/posix platform/qt platform/win32 platform/pdf ui station station/qt desktop"
  may["cli"]            = "link update resources history platform/posix platform/win32 platform/pdf cli"
  may["web"]            = "link update resources platform/web web"
  may["sim"]            = "link sim"
  may["sim/tool"]       = "link sim platform/posix sim/tool"
  reading_files = 1
}
reading_files {
  if ($0 == "--includes--") { reading_files = 0; next }
  known[$0] = 1
  files++
  if (layer($0) == "") {
    printf "%s: the folder %s/ is in no layer: move the file into one, or give the folder its place in scripts/check-layers.sh\n", $0, (dir_of($0) == "" ? "." : dir_of($0))
    bad++
  }
  next
}
{
  # FILE:LINE:TEXT (no file of the tree has a colon in its name)
  file = $0; sub(/:.*/, "", file)
  rest = substr($0, length(file) + 2)
  line = rest; sub(/:.*/, "", line)
  text = substr(rest, length(line) + 2)
  from = layer(file)
  if (from == "") next  # reported above

  quoted = (text ~ /#[[:space:]]*include[[:space:]]*"/)
  name = text
  if (quoted) { sub(/^[^"]*"/, "", name); sub(/".*$/, "", name) }
  else        { sub(/^[^<]*</, "", name); sub(/>.*$/, "", name) }
  if (name == "") next

  # The compiler looks beside the including file first (quoted includes only), then in
  # the include path, which is the root of the tree.
  target = ""
  if (quoted) {
    beside = normal((dir_of(file) == "" ? "" : dir_of(file) "/") name)
    if (beside != "" && beside in known) target = beside
  }
  if (target == "") {
    direct = normal(name)
    if (direct != "" && (direct in known || layer(direct) != "")) target = direct
  }
  if (target == "") {
    # A system, library or generated header: only those of the standard library in the lower
    # layers (its headers have no extension and no folder).
    if (!quoted && (from in standard_only) && name !~ /^[a-z_0-9]+$/) {
      printf "%s:%s: %s/ includes <%s>: %s/ may use only the C++ standard library%s\n", file, line, from, name, from, (from == "ui" ? " (and the window layer)" : "")
      bad++
    }
    next
  }
  includes++

  to = layer(target)
  ok = 0
  if (to != "") {
    n = split(may[from], words, " ")
    for (i = 1; i <= n; i++) if (words[i] == to) ok = 1
  }
  if (!ok) {
    printf "%s:%s: %s/ includes %s/ (%s): %s/ may include only %s\n", file, line, from, (to == "" ? dir_of(target) : to), (quoted ? "\"" name "\"" : "<" name ">"), from, allowed_list(from)
    bad++
  }
}
END {
  if (bad > 0) {
    printf "check-layers: %d include(s) or file(s) break the layer order (see above)\n", bad
    exit 1
  }
  printf "check-layers: %d files, %d includes of the project follow link -> update -> resources -> platform -> ui -> desktop|cli (sim on link)\n", files, includes
}
'
