#pragma once

#include "AppProcess.h"
#include "Rational.h"

#include <cstdint>
#include <memory>

class CanSlaveAppDataSig;
class DelaySensorChain;
class DelaySensorImpl;
class DelaySensorLocal;
class DelaySensorSlave;
class DelaySensorSig;
class DiagBuffer;
class RawDataTimeStamp;
class TotabSignal;

// The delay sensor of a fraction collector, the process "DelaySensor": it takes the sensor's intensity
// samples (from the module's converter on a dynamic core, from a bus slave on a hosted slave core),
// records them as the raw-data sources "Delay Sensor" (smoothed) and "Delay Sensor Unfiltered" and answers
// the smoothed value to "ACT:FDS?". The slave form keeps the largest delay between its messages beyond the
// 20 ms of the stream in the buffer "DSJIT".
//
// Made by the host's main; its handlers run on its own thread.
class DelaySensor : public AppProcess
{
public:
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr int32_t TOKEN_VALUE = 57200;

    DelaySensor(uint8_t groupOrChannel, uint32_t samplesPerValue, uint8_t priority);
    ~DelaySensor() override;

    void configure(uint16_t filteredSource, uint16_t unfilteredSource, const Rational& base, bool stamp);
    // A converter reading of the local sensor, called by the module's periodic tick.
    static void sampleLocal();

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

private:
    void handleSample(DelaySensorSig& sample);
    void handleMessage(CanSlaveAppDataSig& message);
    void handleCommand(TotabSignal& command);
    void announce(uint16_t source, const char* name) const;
    void sendPoint(uint16_t source, const RawDataTimeStamp* stamp, int32_t value) const;

    uint32_t samplesPerValue;
    std::unique_ptr<DelaySensorChain> chain;
    std::unique_ptr<DelaySensorImpl> implementation;
    DelaySensorLocal* local = nullptr;
    DelaySensorSlave* slave = nullptr;
    std::unique_ptr<DiagBuffer> jitterBuffer;
    uint32_t lastMessageMs = 0;
    uint32_t largestJitterMs = 0;
    uint32_t messageCount = 0;
    int32_t rawDataManagerPid = -1;
    bool configured = false;
    uint16_t filteredSource = 0;
    uint16_t unfilteredSource = 0;
    Rational base;
};
