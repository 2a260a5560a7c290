#pragma once

#include <cstdint>

#include "RemoteWrapperSig.h"

// A peak event of the remote peak detector (service "PeakDetection"), with its time (0xFFFFFFFF when no
// time is known). Only the process that holds the signal touches it.
class PeakDetEventSig : public RemoteWrapperSig
{
    TYPED_OBJECT(PeakDetEventSig)

public:
    PeakDetEventSig();

    // The fields below in their order; the wrapper part writes nothing.
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

    uint16_t event = 0;
    uint32_t eventTime = 0;
};
