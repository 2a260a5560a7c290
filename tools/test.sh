#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer, checks the includes and the
# public header names of the libraries and runs every test (and that none wrote into the folder it was
# started from), then builds everything with clang under ThreadSanitizer, the fuzz targets with it (clang's
# thread-safety analysis fails the build on a lock breach), and runs every test program but the window
# test (its reports come from the uninstrumented GUI toolkit).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
jobs=${PELKO_JOBS:-$(nproc)}
# Most tests wait on the programs and threads they start (at one test per processor the suite keeps about
# a quarter of them busy), so twice as many run at once; tools/stress.sh holds the suite to that and more.
test_jobs=${PELKO_TEST_JOBS:-$((2 * jobs))}
# Each stage prints its wall time as it ends, so that a slow stage shows in the CI log.
stage_started=$SECONDS
stage_done() {
  echo "test.sh: stage '$1' took $((SECONDS - stage_started)) s"
  stage_started=$SECONDS
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cmake -S "$root" -B "$root/build/asan" -G Ninja -DPELKO_SANITIZE=ON
cmake -DLIBRARIES="$root/build/asan/pelko_libraries.txt" -P "$root/tools/check_includes.cmake"
stage_done "set-up, configure and include check"
cmake --build "$root/build/asan" -j "$jobs"
stage_done "ASan+UBSan build"
started=$(mktemp)
(cd "$root/build/asan" && ctest --output-on-failure -j "$test_jobs")
# Every test runs in its program's build folder; a file below a drive folder there (a version file in
# FLASH, say) was written by a program into the folder it was started from instead of a root of its own.
stray=$(find "$root/build/asan" -newer "$started" -type f \( -path '*/FLASH/*' -o -path '*/RAM/*' -o -path '*/USB/*' \
             -o -path '*/CompactFlash/*' \))
rm -f "$started"
if [ -n "$stray" ]; then
  echo "Tests wrote into the folders they were started from:"
  echo "$stray"
  exit 1
fi
stage_done "ASan+UBSan tests"
# A CI machine builds in a fresh clone on a limited disk: the sanitizer tree is not needed any more and
# makes room for the ThreadSanitizer tree. A developer's tree stays for the next incremental build.
if [ "${CI:-}" = true ]; then
  rm -rf "$root/build/asan"
fi

export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
# One clang tree serves the ThreadSanitizer suite and the fuzz targets, so that the framework is compiled
# twice (here and under AddressSanitizer) instead of three times.
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build/clang-tsan" -G Ninja -DPELKO_TSAN=ON -DPELKO_FUZZ=ON \
  -DPELKO_BENCH=OFF
cmake --build "$root/build/clang-tsan" -j "$jobs"
stage_done "ThreadSanitizer and fuzz build (clang)"
(cd "$root/build/clang-tsan" && ctest --output-on-failure -j "$test_jobs" -E '^PelkoHostWindow\.')
stage_done "ThreadSanitizer tests"
