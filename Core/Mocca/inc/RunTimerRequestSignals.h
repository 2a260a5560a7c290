#pragma once

#include <cstdint>

#include "SigBase.h"

// The small requests around the run timer: ending the run or ignoring its stop time, the stop-time
// registration and announcement, and the timeout start and stop that the Mocca process announces.
// Each is used by one thread at a time: its maker, then its receiver, which deletes it.

// To "RunTimer": 1 ignore the stop time from now on, 2 stop ignoring it (ending the run when the stop
// time passed meanwhile), any other value ends the run now.
class RunTimerStopRunSignal : public SigBase
{
    TYPED_OBJECT(RunTimerStopRunSignal)

public:
    static constexpr int32_t IGNORE_STOP_TIME = 1;
    static constexpr int32_t OBEY_STOP_TIME = 2;

    explicit RunTimerStopRunSignal(int32_t request);
    ~RunTimerStopRunSignal() override;

    int32_t getRequest() const { return request; }

private:
    int32_t request;
};

// With 0 from a user to "RunTimer": a registration for stop-time announcements; with a value from
// "RunTimer" to every registered user whenever the stop time is set (run time in 10 ms counts, 0 none).
class RunTimerStopTimeSignal : public SigBase
{
    TYPED_OBJECT(RunTimerStopTimeSignal)

public:
    RunTimerStopTimeSignal();
    explicit RunTimerStopTimeSignal(uint32_t stopTime);
    ~RunTimerStopTimeSignal() override;

    uint32_t getStopTime() const { return stopTime; }

private:
    uint32_t stopTime = 0;
};

// The calendar time (seconds and sub-second counter as thousandths) at which the Mocca process's
// analysis timeout started or ended.
class RunTimerTimeoutSignalBase : public SigBase
{
    TYPED_OBJECT(RunTimerTimeoutSignalBase)

public:
    RunTimerTimeoutSignalBase(int32_t seconds, int32_t thousandths);
    ~RunTimerTimeoutSignalBase() override;

    // seconds + thousandths / 1000.
    double GetTime() const;
    int32_t getSeconds() const { return seconds; }
    int32_t getThousandths() const { return thousandths; }

private:
    int32_t seconds;
    int32_t thousandths;
};

class RunTimerTimeoutStartSignal : public RunTimerTimeoutSignalBase
{
    TYPED_OBJECT(RunTimerTimeoutStartSignal)

public:
    using RunTimerTimeoutSignalBase::RunTimerTimeoutSignalBase;
    ~RunTimerTimeoutStartSignal() override;
};

class RunTimerTimeoutStopSignal : public RunTimerTimeoutSignalBase
{
    TYPED_OBJECT(RunTimerTimeoutStopSignal)

public:
    using RunTimerTimeoutSignalBase::RunTimerTimeoutSignalBase;
    ~RunTimerTimeoutStopSignal() override;
};
