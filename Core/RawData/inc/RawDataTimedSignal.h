#pragma once

#include <memory>

#include "RawDataTimeStamp.h"
#include "SigBase.h"

// A signal of the raw-data timer process that carries a time stamp (or the timer's run record, derived
// from it), which it owns. Only the thread that holds it touches it: its maker until it is sent, then
// its receiver.
class RawDataTimedSignal : public SigBase
{
    TYPED_OBJECT(RawDataTimedSignal)

public:
    RawDataTimedSignal();
    ~RawDataTimedSignal() override;

    // Keeps the stamp; one kept before is deleted.
    void SetTimeStamp(std::unique_ptr<RawDataTimeStamp> stamp) { timeStamp = std::move(stamp); }
    // Hands the stamp over (none when there is none); the signal keeps none.
    std::unique_ptr<RawDataTimeStamp> TakeTimeStamp() { return std::move(timeStamp); }

private:
    std::unique_ptr<RawDataTimeStamp> timeStamp;
};
