#!/usr/bin/env bash
# Builds the simulator (optimised) and runs it with its default settings.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELKO_TESTS=OFF
cmake --build "$root/build/release" -j "$(nproc)" --target OSModelDemo
exec "$root/build/release/Examples/OSModelDemo/OSModelDemo" "$@"
