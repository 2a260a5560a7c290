#!/usr/bin/env bash
# Builds the simulator (optimised) and runs PelkoHost: in its window when a display is there, on the
# console otherwise (status lines on standard output; lines typed on standard input go to the debug
# shell; Ctrl-D on a terminal, Ctrl-C or SIGTERM end the program). The firmware's files lie in
# build/release/root; the firmware starts at once. Further arguments are passed to PelkoHost.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELKO_TESTS=OFF
cmake --build "$root/build/release" -j "$(nproc)" --target PelkoHost
program="$root/build/release/Generic/PelkoHost/PelkoHost"
# The telnet debug shell listens on port 23, which only a program with cap_net_bind_service may bind as
# an ordinary user: it is granted when that needs no password prompt (root, or sudo without one).
# Otherwise the program says so in one line and runs on without the shell.
if ! getcap "$program" 2>/dev/null | grep -q cap_net_bind_service; then
  if [ "$(id -u)" -eq 0 ]; then
    setcap cap_net_bind_service=ep "$program" || true
  elif sudo -n true 2>/dev/null; then
    sudo -n setcap cap_net_bind_service=ep "$program" || true
  fi
fi
exec "$program" /ROOTDIR "$root/build/release/root" /AUTOSTART "$@"
