#pragma once

#include <cstdint>

class InitSignal;

// Where the delay sensor's samples come from: the module's own converter or a bus slave. Each sample goes
// as a DelaySensorSig through the raw-data timer, which stamps it, to the sensor's process.
//
// Used by the sensor's thread only (a local sample by the module's tick, see DelaySensorLocal).
class DelaySensorImpl
{
public:
    explicit DelaySensorImpl(uint32_t samplesPerValue) : samplesPerValue(samplesPerValue) {}
    virtual ~DelaySensorImpl();
    DelaySensorImpl(const DelaySensorImpl&) = delete;
    DelaySensorImpl& operator=(const DelaySensorImpl&) = delete;

    // INIT phase 2, INIT phase 6 and DEINIT phase 1.
    virtual void prepare(InitSignal& signal);
    virtual void start() { active = true; }
    virtual void stop() { active = false; }

    void setStamp(bool value) { stamp = value; }
    bool isActive() const { return active; }

protected:
    void sendSample(uint32_t value) const;

    uint32_t samplesPerValue;

private:
    bool active = false;
    int32_t sensorPid = -1;
    int32_t timerPid = -1;
    bool stamp = false;
};
