#pragma once

#include <cstdint>
#include <optional>

#include "Mutex.h"

// The last fan status of the interface box, written by the fan's process and read as a copy by the fan
// handler's thread: neither ever sees a status that is being replaced.
class YevFanStatus
{
public:
    struct Status
    {
        uint8_t running = 0;
        uint8_t fanError = 0;
        uint16_t speed = 0;
        uint8_t temperatureError = 0;
    };

    YevFanStatus();
    virtual ~YevFanStatus();

    void store(const Status& status);
    // None before the first status.
    std::optional<Status> last() const;

private:
    mutable Mutex lock;
    std::optional<Status> status GUARDED_BY(lock);
};
