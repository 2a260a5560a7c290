#!/usr/bin/env bash
# Runs the whole suite of a build folder the way no test may fail: twice as many tests at a time as
# there are processors, repeated, beside one busy loop per processor (the load of a shared CI machine).
# Usage: tools/stress.sh <build folder> [repeats, default 10] [further ctest arguments]
# (for the ThreadSanitizer tree, the tests that CI leaves out there: -E '^PelkoHostWindow\.')
# (BUSY=<n> sets the number of busy loops, JOBS=<n> the number of tests at a time.)
set -euo pipefail
build=${1:?usage: tools/stress.sh <build folder> [repeats]}
repeats=${2:-10}
shift $(($# < 2 ? $# : 2))
jobs=${JOBS:-$((2 * $(nproc)))}
busy=()
trap 'kill "${busy[@]}" 2>/dev/null || true' EXIT
for ((loop = 0; loop < ${BUSY:-$(nproc)}; ++loop)); do
    yes > /dev/null &
    busy+=($!)
done
ctest --test-dir "$build" -j "$jobs" --repeat until-fail:"$repeats" --output-on-failure "$@"
