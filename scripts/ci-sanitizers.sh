#!/usr/bin/env bash
# The unit and simulator tests under AddressSanitizer + UndefinedBehaviorSanitizer, each fuzz
# target for a short time (both from one clang build, build-asan/), and the tests whose
# programs run threads under ThreadSanitizer (build-tsan/, those tests only). The GUI tests
# are left out of these builds to keep CI short.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib/common.sh"
"$root/scripts/install-deps.sh"
jobs=${VLX_JOBS:-$(nproc)}

vlx_stage "ASan+UBSan build (clang, with the fuzz targets)" \
  vlx_build_asan "$root/build-asan" vlx_tests_unit vlx_tests_sim vlx_fuzzers
vlx_stage "unit and simulator tests under ASan+UBSan" \
  env -C "$root/build-asan" ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j "$jobs" -L 'unit|sim'
vlx_stage "fuzz targets" "$root/scripts/ci-fuzz.sh" "$root/build-asan"

vlx_stage "ThreadSanitizer build (the threaded tests)" \
  env VLX_DEBIAN_FLAGS=0 VLX_BUILD_TARGETS=vlx_tests_threads "$root/scripts/build.sh" "$root/build-tsan" \
  "${vlx_sanitizer_flags[@]}" -DVLX_SANITIZE_THREAD=ON -DVLX_BUILD_GUI=OFF -DVLX_BUILD_BENCHMARKS=OFF
vlx_stage "threaded tests under TSan" \
  env -C "$root/build-tsan" TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --output-on-failure -j "$jobs" -L threads
