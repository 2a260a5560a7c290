#pragma once

#include <cstdint>

#include "SigBase.h"

// The manager's word to a source's stop-source receiver that it switched an initially invisible source
// on (active) or off. Only the thread that holds it touches it: its maker until it is sent, then its
// receiver.
class RawDataStopSourceSignal : public SigBase
{
    TYPED_OBJECT(RawDataStopSourceSignal)

public:
    explicit RawDataStopSourceSignal(uint16_t source = 0, bool scan = false, bool active = false);

    uint16_t GetSourceNumber() const { return sourceNumber; }
    bool IsScan() const { return scan; }
    bool IsActive() const { return active; }

private:
    uint16_t sourceNumber;
    bool scan;
    bool active;
};
