#pragma once

#include <cstdint>

#include "FractionCollectionHWIFSig.h"

// Purging: command 1 start, 2 abort, 0 done; queued 1 in the device's requests (which come back as
// replies), 0 in the hardware's own done report. Only the thread that holds it touches it.
class FractionCollectionPurgeSig : public FractionCollectionHWIFSig
{
    TYPED_OBJECT(FractionCollectionPurgeSig)

public:
    FractionCollectionPurgeSig(int32_t command, uint8_t queued);
    ~FractionCollectionPurgeSig() override;

    int32_t command;
    uint8_t queued;
};
