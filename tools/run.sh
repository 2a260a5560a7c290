#!/usr/bin/env bash
# Builds the simulator (optimised) and runs PelkoHost: in its window when a display is there, on the
# console otherwise (status lines on standard output; lines typed on standard input go to the debug
# shell; Ctrl-D on a terminal, Ctrl-C or SIGTERM end the program). The firmware's files lie in
# build/release/root; the firmware starts at once. Further arguments are passed to PelkoHost.
#
# The bus: when no hub answers on the bus pipe (the one "/PIPE" names, else the default), a VeltoHub is
# started for the run and ended with the simulator.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELKO_TESTS=OFF
cmake --build "$root/build/release" -j "$(nproc)" --target PelkoHost VeltoHub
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

pipe=()
args=("$@")
for ((i = 0; i + 1 < ${#args[@]}; i++)); do
  if [[ "${args[i]^^}" == "/PIPE" ]]; then
    pipe=(/PIPE "${args[i + 1]}")
    break
  fi
done

# A hub that finds another one answering ends at once; one that stays is ours.
hub_log=$(mktemp)
"$root/build/release/tools/VeltoHub/VeltoHub" "${pipe[@]}" </dev/null >"$hub_log" 2>&1 &
hub_pid=$!
for _ in $(seq 50); do
  if grep -q "listening" "$hub_log" || ! kill -0 "$hub_pid" 2>/dev/null; then
    break
  fi
  sleep 0.02
done
if ! grep -q "listening" "$hub_log"; then
  wait "$hub_pid" 2>/dev/null || true
  hub_pid=""
fi
rm -f "$hub_log"

status=0
"$program" /ROOTDIR "$root/build/release/root" /AUTOSTART "$@" || status=$?
if [[ -n "$hub_pid" ]]; then
  kill -TERM "$hub_pid" 2>/dev/null || true
  wait "$hub_pid" 2>/dev/null || true
fi
exit "$status"
