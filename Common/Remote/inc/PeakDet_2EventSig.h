#pragma once

#include <cstdint>

#include "PeakDetEventSig.h"

// A peak event of the remote peak detector with a signal selection (service "PeakDetection_2"). Only the process that
// holds the signal touches it.
class PeakDet_2EventSig : public PeakDetEventSig
{
    TYPED_OBJECT(PeakDet_2EventSig)

public:
    PeakDet_2EventSig();

    // The payload of PeakDetEventSig, then the fields below in their order.
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

    uint32_t signalId = 1;
};
