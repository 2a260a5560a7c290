#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test, then
# builds and runs the tests of the OS-abstraction parts and of the bus under ThreadSanitizer, then builds
# the fuzz targets with clang, whose thread-safety analysis fails the build on a lock breach.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
jobs=$(nproc)

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cmake -S "$root" -B "$root/build/asan" -G Ninja -DPELKO_SANITIZE=ON
cmake --build "$root/build/asan" -j "$jobs"
(cd "$root/build/asan" && ctest --output-on-failure -j "$jobs")

export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
cmake -S "$root" -B "$root/build/tsan" -G Ninja -DPELKO_TSAN=ON -DPELKO_BENCH=OFF
parts=(OSModel Text Trace OSTrace Files Timers Version Sockets Velto CoreCommon Parser)
cmake --build "$root/build/tsan" -j "$jobs" --target "${parts[@]/%/Test}"
labels=$(IFS='|'; echo "${parts[*]}")
(cd "$root/build/tsan" && ctest --output-on-failure -j "$jobs" -L "^($labels)\$")

CC=clang CXX=clang++ cmake -S "$root" -B "$root/build/fuzz" -G Ninja -DPELKO_FUZZ=ON -DPELKO_BENCH=OFF -DPELKO_TESTS=OFF
cmake --build "$root/build/fuzz" -j "$jobs"
