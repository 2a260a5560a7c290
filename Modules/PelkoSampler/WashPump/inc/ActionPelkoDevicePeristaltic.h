#pragma once

#include "OpSeqActionGeneric.h"

#include <cstdint>
#include <string>

// A job of the wash pumps: start a pump for a time at a speed in one direction, or stop it. A stop
// carries the pump, speed -1 and zeros; the stop that a run's time makes also carries that run, so that
// it stops nothing once a later start or a stop has ended the run. Used like every action by the thread
// that holds it.
class ActionPelkoDevicePeristaltic : public OpSeqActionGeneric
{
    TYPED_OBJECT(ActionPelkoDevicePeristaltic)

public:
    enum Job : int32_t
    {
        UNDEF = -1,
        START_PUMP_ACTION = 0,
        STOP_PUMP_ACTION = 1,
    };

    explicit ActionPelkoDevicePeristaltic(int32_t job = UNDEF, int32_t pump = 0, int32_t onTime = 0,
                                          int32_t speed = 0, int32_t edge = 0, int32_t observedVolume = 0,
                                          bool forward = true);
    ~ActionPelkoDevicePeristaltic() override;

    // run 0: a stop on command, which stops whatever runs.
    static ActionPelkoDevicePeristaltic* makeStop(int32_t pump, uint32_t run = 0);
    // "UNDEF" for -1, "undefined" for a number outside the job table.
    static const char* jobName(int32_t job);

    // Goes to the process that hosts the wash-pump device.
    void execute() override;
    int32_t getActionCode() override { return job; }
    // "<type>.<job>(<pump>,<on-time>,<edge>,<observed volume>)".
    std::string describe() override;

    int32_t job;
    int32_t pump;
    int32_t onTime;
    int32_t speed;
    int32_t edge;
    int32_t observedVolume;
    bool forward;
    // The run that a timed stop ends (WashPumpUnit::run); 0 for every other job.
    uint32_t run = 0;
};
