#pragma once

#include <cstdint>

#include "RemoteWrapperSig.h"

// The peak-detection parameters a client sends to a remote peak detector (service "PeakDetection"):
// mode 0 off, 1 to 3 detection modes, 4 a mode with one word of its own. Thresholds in micro-absorbance
// units, slopes in hundredths of milli-absorbance units per second, the time-out in milliseconds. Only
// the process that holds the signal touches it.
class PeakDetDataSig : public RemoteWrapperSig
{
    TYPED_OBJECT(PeakDetDataSig)

public:
    static constexpr uint16_t MODE_WITH_WORD = 4;

    PeakDetDataSig();

    // mode; for mode 4 mode4Word, for every other mode threshold, upslope, downslope, reservedSlope,
    // upperThreshold, timeout.
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

    uint16_t mode = 0;
    uint32_t threshold = 5000;
    int32_t upslope = 1;
    uint32_t downslope = 1;
    int32_t reservedSlope = -1;  // carried, never read
    uint32_t upperThreshold = 3000000;
    int32_t timeout = 0;
    int16_t mode4Word = 0;
};
