#!/usr/bin/env bash
# The layer check against tiny trees of its own: a tree that keeps the order passes, and each
# kind of include that runs back up fails, naming the file, the line and the include.
# Usage: check_layers_test.sh PATH/TO/check-layers.sh
set -uo pipefail
checker=${1:?usage: check_layers_test.sh CHECKER}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A tree in which every layer includes the one below it, as the real one does.
make_good_tree() {
  local t=$1
  mkdir -p "$t"/{link,update,resources,platform/dialog,platform/posix,platform/qt,platform/web,ui,desktop/tools,cli,sim/tool,web,tests/ui,build/gen,cmake}
  printf '#include <cstdint>\n' >"$t/link/frame.h"
  printf '#include "link/frame.h"\n#include "build_settings.h"\n#include <string_view>\n' >"$t/update/sequence.h"
  printf '#include "update/sequence.h"\n#include "resource.h"\n' >"$t/resources/reader.h"
  printf '#define IDS_X 1\n' >"$t/resources/resource.h"
  printf '#include "resource.h"\n' >"$t/resources/script.rc"
  printf '#include "resources/reader.h"\n#include "link/frame.h"\n' >"$t/platform/posix/ports.h"
  printf '#include "resources/reader.h"\n#include <string>\n' >"$t/platform/dialog/core.h"
  printf '#include "platform/dialog/core.h"\n#include <QWidget>\n' >"$t/platform/qt/dialog.h"
  printf '#include "platform/qt/dialog.h"\n#include "dialog.h"\n' >"$t/ui/main.cpp"
  printf '#pragma once\n' >"$t/ui/dialog.h"
  printf '#include "ui/dialog.h"\n#include "platform/posix/ports.h"\n' >"$t/desktop/app.cpp"
  printf '#include "../app.cpp"\n' >"$t/desktop/tools/icon.cpp"
  printf '#include "platform/posix/ports.h"\n#include "update/sequence.h"\n' >"$t/cli/main.cpp"
  printf '#include "resources/reader.h"\n#include <emscripten.h>\n' >"$t/platform/web/ports.h"
  printf '#include "platform/web/ports.h"\n#include "update/sequence.h"\n' >"$t/web/engine.cpp"
  printf '#include "link/frame.h"\n' >"$t/sim/unit.h"
  printf '#include "sim/unit.h"\n#include "platform/posix/ports.h"\n' >"$t/sim/tool/main.cpp"
  # Not read: tests, build trees, and what is no source.
  printf '#include "desktop/app.cpp"\n' >"$t/tests/ui/x_test.cpp"
  touch "$t/build/CMakeCache.txt"
  printf '#include "desktop/app.cpp"\n' >"$t/build/gen/moc.cpp"
  printf '#include "ui/dialog.h"\n' >"$t/cmake/settings.h.in"
}

# name | file to write (each case its own file, so that all of them go into one tree) | its
# text | what the report must hold
cases=(
  "engine includes the resources layer|update/bad.cpp|#include \"update/sequence.h\"\n#include \"resources/reader.h\"\n|update/bad.cpp:2: update/ includes resources/ (\"resources/reader.h\"): update/ may include only link/, update/"
  "link includes the engine|link/x.h|#include \"update/sequence.h\"\n|link/x.h:1: link/ includes update/"
  "window layer includes the port library|platform/qt/x.cpp|#include \"platform/posix/ports.h\"\n|platform/qt/x.cpp:1: platform/qt/ includes platform/posix/"
  "port library includes the dialog|platform/posix/x.cpp|#include \"ui/dialog.h\"\n|platform/posix/x.cpp:1: platform/posix/ includes ui/"
  "desktop includes the command line|desktop/x.cpp|#include \"cli/main.cpp\"\n|desktop/x.cpp:1: desktop/ includes cli/"
  "command line includes the dialog|cli/x.cpp|#include \"ui/dialog.h\"\n|cli/x.cpp:1: cli/ includes ui/"
  "web port library includes the POSIX one|platform/web/x.cpp|#include \"platform/posix/ports.h\"\n|platform/web/x.cpp:1: platform/web/ includes platform/posix/"
  "command line includes the page's engine|cli/y.cpp|#include \"web/engine.cpp\"\n|cli/y.cpp:1: cli/ includes web/"
  "page's engine includes the command line|web/x.cpp|#include \"cli/main.cpp\"\n|web/x.cpp:1: web/ includes cli/"
  "simulator includes the engine|sim/x.cpp|#include \"update/sequence.h\"\n|sim/x.cpp:1: sim/ includes update/"
  "simulator includes the port library|sim/y.cpp|#include \"platform/posix/ports.h\"\n|sim/y.cpp:1: sim/ includes platform/posix/"
  "relative path up and over|resources/x.cpp|// fine\n#include \"../ui/dialog.h\"\n|resources/x.cpp:2: resources/ includes ui/ (\"../ui/dialog.h\")"
  "angle brackets|update/x.cpp|#include <ui/dialog.h>\n|update/x.cpp:1: update/ includes ui/ (<ui/dialog.h>)"
  "spaces after the hash|link/y.cpp|  #  include \"sim/unit.h\"\n|link/y.cpp:1: link/ includes sim/"
  "header that does not exist yet|update/z.h|#include \"ui/not_written.h\"\n|update/z.h:1: update/ includes ui/"
  "engine includes a system header|update/w.cpp|#include <cstdint>\n#include <unistd.h>\n|update/w.cpp:2: update/ includes <unistd.h>: update/ may use only the C++ standard library"
  "application includes the toolkit|resources/y.cpp|#include <QString>\n|resources/y.cpp:1: resources/ includes <QString>"
  "dialog includes the toolkit|ui/x.cpp|#include \"platform/qt/dialog.h\"\n#include <QWidget>\n|ui/x.cpp:2: ui/ includes <QWidget>: ui/ may use only the C++ standard library (and the window layer)"
  "dialog core includes a window layer|platform/dialog/x.cpp|#include \"platform/qt/dialog.h\"\n|platform/dialog/x.cpp:1: platform/dialog/ includes platform/qt/"
  "dialog core includes the toolkit|platform/dialog/y.cpp|#include <QWidget>\n|platform/dialog/y.cpp:1: platform/dialog/ includes <QWidget>"
  "protocol includes a library|link/x.cpp|#include <nlohmann/json.hpp>\n|link/x.cpp:1: link/ includes <nlohmann/json.hpp>"
  "folder in no layer|engine/x.cpp|#include \"link/frame.h\"\n|engine/x.cpp: the folder engine/ is in no layer"
)

good="$work/good"
make_good_tree "$good"
if out=$("$checker" "$good" 2>&1); then
  echo "ok: a tree in layer order passes ($out)"
else
  echo "FAIL: a tree in layer order was refused:"; echo "$out"; failures=$((failures + 1))
fi

# Every faulty file in one tree and one run of the checker: each case must be reported with
# its file, line and include, and nothing else may be (the good tree's own files included).
# The report is read with bash alone: the point is one process start per tree, not dozens.
bad="$work/bad"
make_good_tree "$bad"
dirs=()
for c in "${cases[@]}"; do
  IFS='|' read -r name file text expected <<<"$c"
  dirs+=("$bad/${file%/*}")
done
mkdir -p "${dirs[@]}"
for c in "${cases[@]}"; do
  IFS='|' read -r name file text expected <<<"$c"
  [[ -e "$bad/$file" ]] && { echo "FAIL: test table: two cases write $file"; failures=$((failures + 1)); }
  printf "$text" >"$bad/$file"
done
out=$("$checker" "$bad" 2>&1)
status=$?
if [[ $status -ne 1 ]]; then
  echo "FAIL: a tree with faults: exit status $status, expected 1"; echo "$out"; failures=$((failures + 1))
fi
mapfile -t report <<<"$out"
reported=0
for line in "${report[@]}"; do
  [[ $line == *": "*" includes "* || $line == *"in no layer"* ]] && reported=$((reported + 1))
done
for c in "${cases[@]}"; do
  IFS='|' read -r name file text expected <<<"$c"
  holding=0 of_file=0
  for line in "${report[@]}"; do
    [[ $line == *"$expected"* ]] && holding=$((holding + 1))
    [[ $line == "$file:"* ]] && of_file=$((of_file + 1))
  done
  if [[ $holding -ne 1 ]]; then
    echo "FAIL: $name: the report does not hold exactly once: $expected"; failures=$((failures + 1))
  elif [[ $of_file -ne 1 ]]; then
    echo "FAIL: $name: more than the one fault reported for $file"; failures=$((failures + 1))
  else
    echo "ok: $name"
  fi
done
if [[ $reported -ne ${#cases[@]} ]]; then
  echo "FAIL: $reported faults reported for ${#cases[@]} faulty files:"; echo "$out"; failures=$((failures + 1))
fi

if "$checker" "$work/missing" >/dev/null 2>&1; then
  echo "FAIL: a folder that does not exist passed"; failures=$((failures + 1))
fi

[[ $failures -eq 0 ]]
