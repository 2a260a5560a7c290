#pragma once

#include <cstdint>

#include "SigBase.h"

// A source's word that it has finished the data of a run (the value: that run's id), sent through the
// raw-data timer to the forward pid (the manager). Only the thread that holds it touches it: its maker
// until it is sent, then its receiver.
class RawDataEndSignal : public SigBase
{
    TYPED_OBJECT(RawDataEndSignal)

public:
    explicit RawDataEndSignal(bool scan = false, uint16_t source = 0, int32_t value = 0);

    bool IsScan() const { return scan; }
    uint16_t GetSourceNumber() const { return sourceNumber; }
    int32_t GetValue() const { return value; }
    void SetForwardPid(int32_t pid) { forwardPid = pid; }
    int32_t GetForwardPid() const { return forwardPid; }

private:
    bool scan;
    uint16_t sourceNumber;
    int32_t value;
    int32_t forwardPid = -1;
};
