#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (in the sanitizer build, build-asan/, which
# scripts/ci-sanitizers.sh shares) and runs each for a short time on its seed corpus.
# Usage: scripts/ci-fuzz.sh [BUILD_DIR]    VLX_FUZZ_SECONDS: time per target (default 30)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib/common.sh"
build=${1:-"$root/build-asan"}
"$root/scripts/install-deps.sh"
seconds=${VLX_FUZZ_SECONDS:-30}
vlx_build_asan "$build" vlx_fuzzers
shopt -s nullglob
for fuzzer in "$build"/fuzz/*_fuzz; do
  name=$(basename "$fuzzer")
  corpus="$root/tests/fuzz/corpus/$name"
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  echo "== $name for ${seconds}s"
  suppressions="$root/tests/fuzz/$name.lsan"
  [ -f "$suppressions" ] && export LSAN_OPTIONS="suppressions=$suppressions" || unset LSAN_OPTIONS
  "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$work" 2>&1 | tail -n 12
  rm -rf "$work"
done
