#!/usr/bin/env bash
# Builds the simulator (optimised) and runs PelkoHost: in its window when a display is there, on the
# console otherwise (status lines on standard output; lines typed on standard input go to the debug
# shell; end the input with Ctrl-D to end the program). The firmware's files lie in build/release/root;
# the firmware starts at once. Further arguments are passed to PelkoHost.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELKO_TESTS=OFF
cmake --build "$root/build/release" -j "$(nproc)" --target PelkoHost
exec "$root/build/release/Generic/PelkoHost/PelkoHost" /ROOTDIR "$root/build/release/root" /AUTOSTART "$@"
