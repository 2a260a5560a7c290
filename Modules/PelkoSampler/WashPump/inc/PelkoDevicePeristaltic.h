#pragma once

#include "OpSeqDeviceGeneric.h"

#include <cstdint>
#include <map>
#include <memory>

class AcquisitionController;
class ActionPelkoDevicePeristaltic;
class TimeOverSignal;
class TotabSignal;
struct WashPumpUnit;

// The sampler's peristaltic wash pumps, "PeristalticDevices": "~WASH:START" runs a pump continuously in
// one direction at a speed for a time, after which its stop timer stops it; "~WASH:STOP" stops it at
// once. Both are answered at once and run as actions on the device's one channel: a job that comes while
// another holds the channel waits behind it, so the jobs of the pumps run one after the other in the
// order they came. A start or a stop sends 33020 or 33022 with the pump number. The stop that a run's
// time makes waits like every job; when a later start or a stop has ended that run meanwhile, it stops
// nothing.
//
// One per program (instance), hosted by the sampler main; everything runs on that process's thread.
class PelkoDevicePeristaltic : public OpSeqDeviceGeneric
{
    TYPED_OBJECT(PelkoDevicePeristaltic)

public:
    static constexpr int32_t REPLY_BAD_PARAMETER = 502;
    static constexpr int32_t TOKEN_START = 19563;
    static constexpr int32_t TOKEN_STOP = 19564;
    static constexpr int32_t EVENT_STARTED = 33020;
    static constexpr int32_t EVENT_STOPPED = 33022;
    static constexpr int32_t MIN_SPEED = 63;
    static constexpr int32_t MAX_SPEED = 34000;
    static constexpr int32_t ACQUISITION_CHANNEL = 7;
    // The finishes of an action for a job the device does not know and for a pump it does not have.
    static constexpr int32_t RE_UNKNOWN_JOB = 6;
    static constexpr int32_t RE_UNKNOWN_PUMP = 7;
    // The stop timer runs this much beyond the on-time.
    static constexpr int32_t TIMER_MARGIN_MS = 2;

    static PelkoDevicePeristaltic* instance();

    // Adds the pump with its drive on the FPGA register block; a pump already there is kept.
    void addPump(int32_t pump, int32_t drive, uint32_t registerBlock);
    // Removes the pump and its drive (its timer killed); an unknown pump is ignored.
    void removePump(int32_t pump);
    // Attaches every pump's drive to the acquisition channel.
    void attachAcquisition(AcquisitionController& acquisition);
    // The pump, null for an unknown one.
    const WashPumpUnit* findPump(int32_t pump) const;

    bool handleTotabSignal(TotabSignal* signal) override;
    void doAction(uint32_t channel, bool abortRequested) override;
    // The stop timers' expiries; the rest to the base.
    void receiveSignal(SigBase* signal) override;

private:
    PelkoDevicePeristaltic();
    ~PelkoDevicePeristaltic() override;

    void startPump(WashPumpUnit& unit, const ActionPelkoDevicePeristaltic& action, uint32_t channel);
    void stopPump(WashPumpUnit& unit, uint32_t channel);
    void startMotor(WashPumpUnit& unit, int32_t job, int32_t speed, uint32_t channel);
    void timeOver(TimeOverSignal* signal);

    std::map<int32_t, std::unique_ptr<WashPumpUnit>> pumps;
    // The number of the last run started on any pump.
    uint32_t lastRun = 0;
};
