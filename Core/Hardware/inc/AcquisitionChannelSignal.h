#pragma once

#include "SigBase.h"

#include <atomic>
#include <cstdint>
#include <memory>

class AcquisitionChannel;

// The values of one acquisition cycle: the channel's clients push 32-bit values in the control cycle's
// process (fill) and read them back in the same order in the destination process (receive). The
// signals of a channel are made once, at its definition, and go back to the channel's pool when the
// destination has collected them (AcquisitionController::collectChannelSignal); a signal that the
// destination frees goes back to the pool as well. Writing beyond the capacity or reading beyond what
// was written panics "AcquisitionChannelSignal Index overflow" and writes or reads nothing (0).
//
// Only the process that holds the signal touches its values; the free flag is atomic: the collecting
// side sets it last, the cycle process tests it before it reuses the signal.
class AcquisitionChannelSignal : public SigBase {
    TYPED_OBJECT(AcquisitionChannelSignal)

public:
    AcquisitionChannelSignal(AcquisitionChannel* channel, uint32_t intCapacity);
    ~AcquisitionChannelSignal() override;

    void push(int32_t value);
    int32_t next();
    // The channel's id; -1 when the signal has none (any more).
    int32_t getChannelId() const;

    // Back into the pool: read and write positions 0, free. A signal whose channel is gone is deleted.
    void free() override;

private:
    friend class AcquisitionChannel;

    // Read and write positions to 0 and the free flag set.
    void release();

    std::atomic<AcquisitionChannel*> channel;
    std::atomic<bool> isFree{true};
    uint32_t intReadIndex = 0;
    uint32_t intCount = 0;
    uint32_t intCapacity;
    std::unique_ptr<int32_t[]> ints;
};
