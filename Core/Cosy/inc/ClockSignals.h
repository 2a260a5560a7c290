#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// The requests of the lists and their elements to the block's clock manager. All share one layout;
// times are hundredths of a second. Only the thread that holds a request touches it.
class ClockSignal : public SigBase
{
    TYPED_OBJECT(ClockSignal)

public:
    ClockSignal();
    ClockSignal(int32_t clockId, int32_t time);
    ~ClockSignal() override;

    // Time or value in hundredths: the target time or period of an action, the new value of a clock,
    // the answer of a time query.
    int32_t time = 0;
    // The kind of an action request (Action::ActionKind).
    int32_t action = 0;
    int32_t clockId = 0;
    // The sync to send when the action is due (0: none) and its analysis stamp.
    int32_t sync = 0;
    int32_t anaStamp = 0;
    bool absolute = false;
    // The answer of a wall-clock request: 1 the time was reached, 0 not; error as in Clock::addWclk.
    int32_t result = 0;
    int32_t error = 0;
};

// An action on a clock (AT, PER, WCLK); a WCLK request is answered when its time has come.
class ActionClockSignal : public ClockSignal
{
    TYPED_OBJECT(ActionClockSignal)

public:
    // Answer codes of a wall-clock request.
    static constexpr int32_t ERROR_PASSED = 0;
    static constexpr int32_t ERROR_UNKNOWN_CLOCK = 2;
    static constexpr int32_t ERROR_STOPPED = 3;
    static constexpr int32_t ERROR_DONE = 5;

    ActionClockSignal();
    ActionClockSignal(int32_t kind, int32_t clockId, int32_t time, bool absolute, int32_t sync, int32_t anaStamp);
    ~ActionClockSignal() override;

    // "AT action for clock[3] -> sync=77, anaStamp=0, time=150".
    std::string text() const;
    // Returns the request to its sender with the answer.
    void answer(int32_t reached, int32_t code);

    // The run of the requesting list; an answer that comes back in a later run is dropped.
    int32_t run = 0;
};

// Asks for a clock's time; returned with the time.
class GetClockSignal : public ClockSignal
{
    TYPED_OBJECT(GetClockSignal)

public:
    using ClockSignal::ClockSignal;
    ~GetClockSignal() override;
};

// Sets a clock to a value, keeping whether it runs.
class SetClockSignal : public ClockSignal
{
    TYPED_OBJECT(SetClockSignal)

public:
    using ClockSignal::ClockSignal;
    ~SetClockSignal() override;
};

// Starts a clock at a value, making it when it does not exist.
class StartClockSignal : public ClockSignal
{
    TYPED_OBJECT(StartClockSignal)

public:
    using ClockSignal::ClockSignal;
    ~StartClockSignal() override;
};

// Stops a clock.
class StopClockSignal : public ClockSignal
{
    TYPED_OBJECT(StopClockSignal)

public:
    using ClockSignal::ClockSignal;
    ~StopClockSignal() override;
};
