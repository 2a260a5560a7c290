#!/bin/bash
# Where the wake-ups of an idle headless PelkoHost come from: starts the program over a root folder of
# its own, lets it settle, counts the context switches and run time of each of its threads over a sample
# time and prints the threads (id and name) by wake-ups per second with their CPU share of one core, the
# total and the whole program's CPU share, then the timer server's registrations (the processes that hold
# running timers, by time base). The run time is the scheduler's own count (schedstat), as the idle
# benchmark reads it: clock ticks undercount many short wake-ups.
# Usage: bench/idle_wakeups.sh PELKOHOST [SECONDS]
set -u
program=$1
seconds=${2:-10}
# As the idle benchmark (IdleFloor): past the start-up, the robot's start-up delay among it.
settle=20
root=$(mktemp -d)
input=$(mktemp -u)
mkfifo "$input"
# The program ends with the end of its input: the fifo is kept open for writing until the end.
"$program" /ROOTDIR "$root" /AUTOSTART /IPADDR 127.0.0.1 <"$input" >"$root.out" 2>&1 &
host=$!
exec 3>"$input"
sleep "$settle"

# One line per thread: its id, its context switches, its run time (ns) and its name.
switches() {
    for task in /proc/"$host"/task/*; do
        run=$(awk '{print $1}' "$task/schedstat")
        awk -v tid="${task##*/}" -v run="$run" -v name="$(tr ' ' '_' <"$task/comm")" \
            '/^voluntary_ctxt_switches/ {v = $2} /^nonvoluntary_ctxt_switches/ {n = $2}
             END {print tid, v + n, run, name}' "$task/status"
    done | sort
}

before=$(switches)
sleep "$seconds"
after=$(switches)
echo "call TimeServerDump()" >&3
sleep 1

join <(echo "$before") <(echo "$after") |
    awk -v s="$seconds" \
        '{d = $5 - $2; total += d; run = ($6 - $3) / 1e9; cpu += run
          if (d > 0) printf "thread %-8s %-16s %8.1f wake-ups/s %6.3f %% of one core\n", $1, $7, d / s, 100 * run / s}
         END {printf "total %.1f wake-ups/s\ncpu %.2f %% of one core over %d s\n", total / s, 100 * cpu / s, s}' |
    sort -k4 -g -r
awk '/^TimerServer State/ {on = 1; print; next} on && /^(---|\x27)/ {print; next} on {exit}' "$root.out"

exec 3>&-
kill "$host" 2>/dev/null
wait "$host" 2>/dev/null
rm -rf "$root" "$root.out" "$input"
