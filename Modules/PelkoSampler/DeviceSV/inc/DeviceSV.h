#pragma once

#include "OpSeqDeviceGeneric.h"

#include <cstdint>
#include <vector>

class OpSeqActionSerial;
class TotabSignal;

// The sampler's selection valves: four put-one valves (valve device 2, valves 0 to 3) and two solvent
// valves (valve device 0, valves 0 and 1) of the robot's non-aborting solenoid-valve device. Each job
// switches a list of valves in one atomic serial composite and then reports the requested states of the
// list as one decimal digit per valve, first valve first (33121 put-one, 33120 solvent). The requested
// states are kept between jobs (closed at start). "SERVICE:SV:SOLVENT" and "SERVICE:SV:PUTONE" run a job
// inside a robot-locked action of this device and are answered at once.
//
// One per program (registerDeviceSV), hosted by the sampler main; everything runs on that thread.
class DeviceSV : public OpSeqDeviceGeneric
{
    TYPED_OBJECT(DeviceSV)

public:
    static constexpr int32_t EVENT_SOLVENT_STATE = 33120;
    static constexpr int32_t EVENT_PUTONE_STATE = 33121;
    // The robot lock of this device.
    static constexpr uint32_t LOCK_SELECTION_VALVES = 16;
    // The finish of a job that is none of the three.
    static constexpr int32_t RE_UNKNOWN_JOB = 3;

    struct Valve
    {
        // 1 open, anything else closed.
        int32_t requested = 0;
        int32_t channel;
        uint8_t index;
    };

    bool handleTotabSignal(TotabSignal* signal) override;
    void doAction(uint32_t channel, bool abortRequested) override;

    // The event parameter of a list: one digit per valve, 1 for an open one.
    static int32_t stateDigits(const std::vector<Valve>& valves);
    const std::vector<Valve>& putOneValves() const { return putOne; }
    const std::vector<Valve>& solventValves() const { return solvent; }

private:
    friend DeviceSV& registerDeviceSV();
    DeviceSV();
    ~DeviceSV() override;

    static void addValveActions(OpSeqActionSerial& composite, const std::vector<Valve>& valves);
    void startJob(int32_t job, uint32_t channel);
    void reportJob(int32_t job, uint32_t channel);

    std::vector<Valve> putOne;
    std::vector<Valve> solvent;
};

// The one device, made on the first call.
DeviceSV& registerDeviceSV();
