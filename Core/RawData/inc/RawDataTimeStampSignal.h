#pragma once

#include <cstdint>
#include <memory>

#include "RawDataTimeStamp.h"
#include "SigBase.h"

// A process's request for a time stamp: the raw-data timer moves its clock by the advance word,
// attaches a new stamp and sends the signal to the forward pid. The signal owns its stamp. Only the
// thread that holds it touches it: its maker until it is sent, then its receiver.
class RawDataTimeStampSignal : public SigBase
{
    TYPED_OBJECT(RawDataTimeStampSignal)

public:
    RawDataTimeStampSignal();
    // The three words and a copy of the stamp of its own.
    RawDataTimeStampSignal(const RawDataTimeStampSignal& other);
    ~RawDataTimeStampSignal() override;

    void SetForwardPid(int32_t pid) { forwardPid = pid; }
    int32_t GetForwardPid() const { return forwardPid; }
    void SendToForward() { Send(forwardPid); }
    void SetReturnPid(int32_t pid) { returnPid = pid; }
    // Sends the signal to the return pid, or deletes it when that is 0.
    void ReturnOrFree();
    // The advance word.
    void SetFlagWord(int32_t ticks) { advance = ticks; }
    int32_t GetAdvance() const { return advance; }

    // Keeps the stamp; one kept before is deleted.
    void SetTimeStamp(std::unique_ptr<RawDataTimeStamp> stamp) { timeStamp = std::move(stamp); }
    std::unique_ptr<RawDataTimeStamp> TakeTimeStamp() { return std::move(timeStamp); }
    // The stamp; without one a panic is reported and none answered.
    RawDataTimeStamp* GetTimeStamp() const;

private:
    int32_t returnPid = 0;
    int32_t forwardPid = 0;
    int32_t advance = 0;
    std::unique_ptr<RawDataTimeStamp> timeStamp;
};
