#pragma once

#include <cstdint>

#include "SigBase.h"
#include "StumblingGoalSig.h"

// The time table's request for the next point in time (hundredths of a second of run time), returned by
// the stumbling switch with the time reached. A time above INFINITE is kept as INFINITE.
class StumblingBlockSig : public SigBase
{
    TYPED_OBJECT(StumblingBlockSig)

public:
    explicit StumblingBlockSig(uint32_t time) { setTime(time); }

    void setTime(uint32_t value);
    uint32_t getTime() const { return time; }
    bool isReached() const { return reached != 0; }

private:
    uint32_t time = 0;
    uint8_t reached = 1;
};

// From a volume source: MODE_VOLUME makes the sender the source of the goals, any other mode gives them
// back to the run timer.
class StumblingVolumeSig : public SigBase
{
    TYPED_OBJECT(StumblingVolumeSig)

public:
    static constexpr int32_t MODE_VOLUME = 1;

    explicit StumblingVolumeSig(int32_t mode) : mode(mode) {}

    int32_t getMode() const { return mode; }

private:
    int32_t mode;
};
