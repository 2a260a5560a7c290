#pragma once

#include <atomic>
#include <cstdint>

class AppProcess;

// The link of one kind of command unit to the software watchdog, the process "SWWatchdog" that a
// product may add: after each handled unit the unit process reports to it, when it exists. The
// watchdog's pid is kept program-wide per link, -1 while it is not known.
//
// Threads: any; the pid is an atomic.
class SWWatchdogLink
{
public:
    // The report's value: a unit has been handled.
    static constexpr int32_t UNIT_HANDLED = 2;
    // How long the watchdog has to answer a report.
    static constexpr int32_t DEFAULT_TIMEOUT_MS = 1000;

    // Looks the watchdog up while its pid is not known.
    void lookUp();
    bool isKnown() const { return pid != -1; }
    int32_t getPid() const { return pid; }
    // Forgets the pid and takes the default time-out again (a test's fresh start).
    void reset()
    {
        pid = -1;
        timeoutMs = DEFAULT_TIMEOUT_MS;
    }
    // Sends the report from process and waits for it to come back, at most the time-out; true when it
    // came back. A watchdog that does not answer in time is looked up again at the next lookUp. A point
    // where the caller may be ended.
    bool report(AppProcess& process);

    void setTimeout(int32_t milliseconds) { timeoutMs = milliseconds; }

private:
    std::atomic<int32_t> pid{-1};
    std::atomic<int32_t> timeoutMs{DEFAULT_TIMEOUT_MS};
};
