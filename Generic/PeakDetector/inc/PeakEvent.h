#pragma once

#include <cstdint>

// The events of the peak detection, as they travel to the clients of the peak-detection services.
enum PeakEvent : int32_t
{
    PE_NO = 0,
    PE_FORCE_BL = 1,
    PE_IP_UP1 = 2,
    PE_IP_UP2 = 3,
    PE_IP_DN1 = 4,
    PE_IP_DN2 = 5,
    PE_BOP = 6,
    PE_EOP = 7,
    PE_APEX = 8,
    PE_TOP = 9,
    PE_VALLEY = 10,
    PE_CANCEL = 11,
};

// The name of an event ("PE_BOP"); "?" for a number that is none of them.
const char* peakEventName(int32_t event);

// What one sample gave: an event and its time (0 with PE_NO).
struct PeakOutcome
{
    int32_t event = PE_NO;
    int64_t time = 0;
};
