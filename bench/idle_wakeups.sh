#!/bin/bash
# Where the wake-ups of an idle headless PelkoHost come from: starts the program over a root folder of
# its own, lets it settle, counts the context switches and CPU time of each of its threads over a sample
# time and prints the threads (id and name) by wake-ups per second with their CPU share of one core, the
# total and the whole program's CPU share, then the timer server's registrations (the processes that hold
# running timers, by time base).
# Usage: bench/idle_wakeups.sh PELKOHOST [SECONDS]
set -u
program=$1
seconds=${2:-10}
settle=4
root=$(mktemp -d)
input=$(mktemp -u)
mkfifo "$input"
# The program ends with the end of its input: the fifo is kept open for writing until the end.
"$program" /ROOTDIR "$root" /AUTOSTART /IPADDR 127.0.0.1 <"$input" >"$root.out" 2>&1 &
host=$!
exec 3>"$input"
sleep "$settle"

# One line per thread: its id, its context switches, its CPU ticks and its name.
switches() {
    for task in /proc/"$host"/task/*; do
        ticks=$(sed 's/.*) //' "$task/stat" | awk '{print $12 + $13}')
        awk -v tid="${task##*/}" -v ticks="$ticks" -v name="$(tr ' ' '_' <"$task/comm")" \
            '/^voluntary_ctxt_switches/ {v = $2} /^nonvoluntary_ctxt_switches/ {n = $2}
             END {print tid, v + n, ticks, name}' "$task/status"
    done | sort
}
cpuTicks() { awk '{print $14 + $15}' /proc/"$host"/stat; }

before=$(switches)
ticksBefore=$(cpuTicks)
sleep "$seconds"
after=$(switches)
ticksAfter=$(cpuTicks)
echo "call TimeServerDump()" >&3
sleep 1

join <(echo "$before") <(echo "$after") |
    awk -v s="$seconds" -v hz="$(getconf CLK_TCK)" \
        '{d = $5 - $2; total += d
          if (d > 0) printf "thread %-8s %-16s %8.1f wake-ups/s %6.2f %% of one core\n", $1, $7, d / s, 100 * ($6 - $3) / hz / s}
         END {printf "total %.1f wake-ups/s\n", total / s}' | sort -k4 -g -r
awk -v t=$((ticksAfter - ticksBefore)) -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
    'BEGIN {printf "cpu %.2f %% of one core over %d s\n", 100 * t / hz / s, s}'
awk '/^TimerServer State/ {on = 1; print; next} on && /^(---|\x27)/ {print; next} on {exit}' "$root.out"

exec 3>&-
kill "$host" 2>/dev/null
wait "$host" 2>/dev/null
rm -rf "$root" "$root.out" "$input"
