#pragma once

#include <cstdint>
#include <string>

#include "SignalHandle.h"

class ActionClockSignal;

namespace Cosy
{

// One pending action of a clock: an AT sends its sync once at its time, a PER sends its sync every
// period, a WCLK answers its waiting requester (and sends its sync) at its time. Times are ticks.
// Lives in the clock manager's process.
class Action
{
public:
    enum ActionKind : int16_t
    {
        WCLK = 0,
        AT = 1,
        PER = 2,
    };

    // request: the waiting requester of a WCLK (taken over; none otherwise).
    Action(int16_t kind, bool absolute, int32_t time, int32_t sync, int32_t anaStamp,
           ActionClockSignal* request = nullptr);
    // A request still held is answered as not reached (error 5); the sync is not sent.
    virtual ~Action();
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;

    // The clock's tick at now: whether the action is done and leaves the clock.
    bool check(int32_t now);
    // Sends the sync once.
    void fire();
    // "  AT   : time=15, sync=77, abs=1 / actionTime=15\n".
    void dump(std::string& out) const;

    // PER and not PER are never equal; otherwise the time and the sync decide.
    bool equals(bool periodic, int32_t ticks, int32_t syncNumber) const;
    int16_t getKind() const { return kind; }
    // A stopped clock's AT and PER are due again at their time.
    void resetDue() { actionTime = time; }
    void setAnaStamp(int32_t value) { anaStamp = value; }

private:
    const int16_t kind;
    const bool absolute;
    const int32_t time;
    int32_t actionTime;
    int32_t sync;
    int32_t anaStamp;
    SignalHandle<ActionClockSignal> request;
};
}  // namespace Cosy
