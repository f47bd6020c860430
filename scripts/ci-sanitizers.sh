#!/usr/bin/env bash
# The unit and simulator tests under AddressSanitizer + UndefinedBehaviorSanitizer, and the
# threaded ones under ThreadSanitizer. The GUI is left out of these builds to keep CI short.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
jobs=${VLX_JOBS:-$(nproc)}

"$root/scripts/build.sh" "$root/build-asan" -DVLX_SANITIZE_ADDRESS=ON -DVLX_BUILD_GUI=OFF \
  -DVLX_BUILD_BENCHMARKS=OFF
(cd "$root/build-asan" &&
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure -j "$jobs" -L 'unit|sim')

"$root/scripts/build.sh" "$root/build-tsan" -DVLX_SANITIZE_THREAD=ON -DVLX_BUILD_GUI=OFF \
  -DVLX_BUILD_BENCHMARKS=OFF
(cd "$root/build-tsan" &&
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --output-on-failure -j "$jobs" -L 'unit|sim')
