#pragma once

#include <cstdint>

#include "PeakDetDataSig.h"

// The peak-detection parameters for a detector with a signal selection (service "PeakDetection_2"). Only the process
// that holds the signal touches it.
class PeakDet_2DataSig : public PeakDetDataSig
{
    TYPED_OBJECT(PeakDet_2DataSig)

public:
    PeakDet_2DataSig();

    // The payload of PeakDetDataSig, then the fields below in their order.
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

    uint32_t signalId = 1;
};
