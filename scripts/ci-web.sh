#!/usr/bin/env bash
# The browser updater's stage of CI: builds the site (scripts/build-web.sh) and the simulated
# unit and the command-line updater (scripts/build.sh), then
#  (a) the page's engine under Node against vlx880gw-sim, compared with vlx880gw-update --json;
#  (b) the page in headless Debian chromium, driven by playwright-core, through the test hook
#      bridged to the simulator's pseudo-terminal: a full run at line speed and the same table,
#      and a short run in a tab behind another one (a chromium that throttles it, over the
#      DevTools protocol), which must take no longer than in front;
#  (c) screenshots of the page idle, running (also in the background, with its notice),
#      succeeded and failed in build-web/screenshots/.
# The transports' byte queue and the test hook's address rule are checked under Node first.
# The benchmark of a full run at line speed (tests/web/full_run_bench.js) is no stage here: it
# takes a minute and a half, and it measures rather than checks.
# Nothing is fetched from the network but Debian's and npm's packages.
# Usage: scripts/ci-web.sh [BUILD_DIR]   (the main build tree, by default build/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/lib/common.sh
source "$root/scripts/lib/common.sh"
build=${1:-"$root/build"}
vlx_apt_install chromium nodejs
# Debian's nodejs comes without npm; a node from elsewhere brings its own.
command -v npm >/dev/null || vlx_apt_install npm

"$root/scripts/build-web.sh"
VLX_BUILD_TARGETS="vlx880gw-sim vlx880gw-update" "$root/scripts/build.sh" "$build"

# The tests' npm packages, exactly as the lock file names them.
(cd "$root/tests/web" && npm ci --no-audit --no-fund --loglevel=error)

site=$root/build-web/site
sim=$build/bin/vlx880gw-sim
update=$build/bin/vlx880gw-update
status=0
vlx_stage "web: transports" node "$root/tests/web/transports_test.js" "$site" || status=1
vlx_stage "web: engine under Node" node "$root/tests/web/engine_test.js" "$site" "$sim" "$update" || status=1
vlx_stage "web: page in Chromium" node "$root/tests/web/page_test.js" "$site" "$sim" "$update" \
  "$root/build-web/screenshots" || status=1
exit "$status"
