#pragma once

#include "SigBase.h"

#include <atomic>
#include <cstdint>
#include <memory>

class AcquisitionChannel;
class RawDataTimeStamp;

// The values of one acquisition cycle: the channel's clients push 32-bit and 64-bit values in the control
// cycle's process (fill) and read them back in the same order in the destination process (consume). On
// its way the raw-data timer moves its clock by the control word, attaches a time stamp and forwards the
// signal to the channel's destination. The signals of a channel are made once, at its definition, and go
// back to the channel's pool when the destination has collected them
// (AcquisitionController::collectChannelSignal); a signal that the destination frees goes back to the
// pool as well. Writing beyond the capacity or reading beyond what was written panics
// "AcquisitionChannelSignal Index overflow" ("... (add array)" for an array) and writes or reads nothing.
//
// Only the process that holds the signal touches its values. Two flags, in one atomic word, hand the
// signal over: free (set last by the holder's free(), tested by the cycle process before it reuses the
// signal) and orphaned (set by the channel's end). Whichever of the two sets its flag second deletes the
// signal; neither touches it after setting its own, so a holder's free() on any thread and the channel's
// end on the controller's thread cannot both delete it nor use it after the other did.
class AcquisitionChannelSignal : public SigBase {
    TYPED_OBJECT(AcquisitionChannelSignal)

public:
    AcquisitionChannelSignal(AcquisitionChannel* channel, uint32_t intCapacity, uint32_t pairCapacity = 0);
    ~AcquisitionChannelSignal() override;

    void push(int32_t value);
    void push(int64_t value);
    void push(const int32_t* values, uint32_t count);
    void push(const int64_t* values, uint32_t count);
    int32_t next();
    int64_t nextPair();
    // count values into values; nothing (zeros) beyond what was written.
    void next(int32_t* values, uint32_t count);
    void nextPairs(int64_t* values, uint32_t count);
    // The channel's id; -1 when the signal has none (any more).
    int32_t getChannelId() const;

    void SetForwardPid(int32_t pid) { forwardPid = pid; }
    int32_t GetForwardPid() const { return forwardPid; }
    // The control word: the ticks the raw-data clock moves on (1 on the trigger channel).
    void SetFlagWord(int32_t word) { flagWord = word; }
    int32_t GetFlagWord() const { return flagWord; }
    void setHeaderWord(int32_t word) { headerWord = word; }
    int32_t getHeaderWord() const { return headerWord; }
    // The stamp the raw-data timer attached; without one a panic "No timestamp attached" and none.
    const RawDataTimeStamp* GetTimeStamp() const;
    void SetTimeStamp(std::shared_ptr<const RawDataTimeStamp> stamp) { timeStamp = std::move(stamp); }
    // The stamp shared, none when none is attached.
    std::shared_ptr<const RawDataTimeStamp> sharedTimeStamp() const { return timeStamp; }

    // Back into the pool: read and write positions 0, free. A signal whose channel is gone is deleted.
    void free() override;

private:
    friend class AcquisitionChannel;

    static constexpr uint8_t FREE = 1;
    static constexpr uint8_t ORPHANED = 2;

    // Called by the channel's end: marks the signal orphaned and deletes it when it is free.
    void orphan();
    bool isFree() const { return (state.load(std::memory_order_acquire) & FREE) != 0; }
    void markTaken() { state.store(0, std::memory_order_relaxed); }

    const int32_t channelId;
    std::atomic<uint8_t> state;
    uint32_t intReadIndex = 0;
    uint32_t intCount = 0;
    uint32_t intCapacity;
    std::unique_ptr<int32_t[]> ints;
    uint32_t pairReadIndex = 0;
    uint32_t pairCount = 0;
    uint32_t pairCapacity;
    std::unique_ptr<int64_t[]> pairs;
    int32_t forwardPid = -1;
    int32_t flagWord = 0;
    int32_t headerWord = 0;
    std::shared_ptr<const RawDataTimeStamp> timeStamp;
};
