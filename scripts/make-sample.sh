#!/usr/bin/env bash
# Writes a sample update folder, UpDateMng.txt and a made-up VLX880GW_RF_Firm.bin of 32 blocks,
# with `vlx880gw-sim --make-sample` (see vlx880gw-sim --help), replacing the two files when
# they are there already.
# Usage: scripts/make-sample.sh DIR [REGION] [FIRST_BLOCK END_BLOCK]
# The simulator is $VLX_SIM, else the build tree's (VLX_BUILD_DIR, default build/), else the
# one on PATH; with none, the build tree's is built first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:?usage: make-sample.sh DIR [REGION] [FIRST_BLOCK END_BLOCK]}
region=${2:-EU}
first=${3:-0}
end=${4:-32}

build=${VLX_BUILD_DIR:-"$root/build"}
if [ -n "${VLX_SIM:-}" ]; then
  sim=$VLX_SIM
elif [ -x "$build/bin/vlx880gw-sim" ]; then
  sim=$build/bin/vlx880gw-sim
elif command -v vlx880gw-sim >/dev/null; then
  sim=$(command -v vlx880gw-sim)
else
  VLX_BUILD_TARGETS=vlx880gw-sim "$root/scripts/build.sh" "$build" >&2
  sim=$build/bin/vlx880gw-sim
fi

rm -f -- "$dir/UpDateMng.txt" "$dir/VLX880GW_RF_Firm.bin"
"$sim" --make-sample "$dir" "$region" "$first" "$end"
