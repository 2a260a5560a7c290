#pragma once

#include "OpSeqDeviceProcess.h"

#include <cstdint>
#include <memory>

class AcquisitionChannelSignal;
class AcquisitionController;
class DeviceCalibratedPeristalticPumps;
class PelkoDevicePeristaltic;
class InjectionValve;
class RawDataPointSignalPool;

// The main process of the sampler core, "PelkoSamplerMain": not hosted, so it holds its block's locking
// devices, and it hosts the sampler's devices in the order they are offered every command: the sampler
// device, the transport link, the selection valves, the metering pumps, the injection valve and
// the wash pumps. It answers
// the test counter itself ("~PS:TCNT", "~PS:TCNT:INC"), registers the sampler's rules, command table,
// parameters, tags, failure log and sequencer lists in the phased start, forwards the reset and start-up
// events to its event groups, and adds the test counter to the raw data of acquisition channel 7. The
// points of its channels go to the raw-data manager in signals of its own pool, which come back to it.
//
// Made on the thread of the core's manager; its handlers and devices run on its own thread.
class PelkoSamplerMain : public OpSeqDeviceProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr int32_t TOKEN_TEST_COUNTER = 19511;
    static constexpr int32_t TOKEN_TEST_COUNTER_INC = 19512;
    static constexpr int32_t TRIGGER_PHASE_5 = 536;
    static constexpr int32_t TRIGGER_PHASE_6 = 567;
    static constexpr int32_t TRIGGER_RESET = 93;
    static constexpr int32_t TRIGGER_STARTUP_DONE = 535;
    static constexpr uint32_t EVENT_GROUPS = 6;
    static constexpr int32_t TEST_COUNTER_CHANNEL = 7;
    static constexpr uint16_t TEST_COUNTER_SOURCE = 500;

    PelkoSamplerMain();
    // The failure log and the injection valve go, then the block's probe and sequencing devices.
    ~PelkoSamplerMain() override;
    PelkoSamplerMain(const PelkoSamplerMain&) = delete;
    PelkoSamplerMain& operator=(const PelkoSamplerMain&) = delete;

    using OpSeqDeviceProcess::sigHandler;
    int route(SigBase* signal) override;
    void sigHandler(SigBase* signal) override;
    void sigHandler(TotabSignal* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;
    void distributeEvent(EventSignal* signal) override;

    // The counter after adding increment, wrapped in 32 bits.
    static int32_t incrementedCounter(int32_t counter, int32_t increment);
    int32_t getTestCounter() const { return testCounter; }

private:
    void initPhase1(InitSignal& signal);
    void initPhase2(InitSignal& signal);
    void initPhase3();
    void initPhase5(InitSignal& signal);
    void collectAcquisition(AcquisitionChannelSignal* signal);

    int32_t rawDataManagerPid = -1;
    int32_t rawDataTimerPid = -1;
    AcquisitionController* acquisition = nullptr;
    DeviceCalibratedPeristalticPumps* pumps = nullptr;
    PelkoDevicePeristaltic* washPumps = nullptr;
    InjectionValve* injectionValve = nullptr;
    int32_t testCounter = 0;
    std::unique_ptr<RawDataPointSignalPool> pointSignals;
};
