/*
 * Looks up both pids in prepare, which has to run before the first sendSample: each sample is sent
 * to the timer and names the sensor's process as its next receiver.
 */
#include "DelaySensorImpl.h"

#include "DelaySensorSig.h"
#include "InitSignal.h"

DelaySensorImpl::~DelaySensorImpl() = default;

void DelaySensorImpl::prepare(InitSignal& signal)
{
    sensorPid = signal.getPid("DelaySensor");
    timerPid = signal.getPid("RawDataTimerProcess");
}

void DelaySensorImpl::sendSample(uint32_t value) const
{
    auto* sample = new DelaySensorSig(value);
    sample->SetForwardPid(sensorPid);
    if (stamp)
        sample->SetFlagWord(1);
    sample->Send(timerPid);
}
