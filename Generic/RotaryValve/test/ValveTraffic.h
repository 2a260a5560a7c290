#pragma once

#include "ProcessTestSupport.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// A process that stands for a valve's drive and its pressure-limit cluster at once: it notes, in order,
// each drive request ("drive <command> <encoder>") and each pressure-limit job ("limit <job> <pressure>")
// it receives and frees them.
class ValveTraffic
{
public:
    ValveTraffic();
    ~ValveTraffic();

    int32_t Pid() const { return process.pid; }
    // Waits until count items have arrived.
    bool WaitForCount(size_t count);
    // The items that arrived since the last call.
    std::vector<std::string> Take();

private:
    RecordingProcess recorder;
    std::mutex mutex;
    std::vector<std::string> items;
    size_t taken = 0;
    ScopedProcess process;
};
