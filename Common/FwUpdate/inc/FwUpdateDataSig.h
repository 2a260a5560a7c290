#pragma once

#include <cstdint>

#include "SigBase.h"

// One piece of an update image for the update process. The bytes stay the sender's: the receiver
// returns the signal to its sender once it has parsed the piece.
//
// Threads: owned by one process at a time.
class FwUpdateDataSig : public SigBase
{
    TYPED_OBJECT(FwUpdateDataSig)

public:
    FwUpdateDataSig();
    FwUpdateDataSig(const uint8_t* data, uint16_t length);
    ~FwUpdateDataSig() override;

    const uint8_t* GetData() const { return data; }
    uint16_t GetLength() const { return length; }

private:
    const uint8_t* data = nullptr;
    uint16_t length = 0;
};
