#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a short time on its seed corpus.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
seconds=${VLX_FUZZ_SECONDS:-30}
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVLX_FUZZ=ON -DVLX_WERROR=ON -DVLX_BUILD_GUI=ON -DVLX_BUILD_BENCHMARKS=OFF -DVLX_BUILD_TESTS=ON >/dev/null
cmake --build "$root/build-fuzz" -j "${VLX_JOBS:-$(nproc)}" --target vlx_fuzzers
shopt -s nullglob
for fuzzer in "$root"/build-fuzz/fuzz/*_fuzz; do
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
