#pragma once

#include <cstdint>
#include <memory>

#include "AppProcess.h"
#include "HostedSlaveReadyPoll.h"

class DelaySensor;
class DiagADC;
class FractionBoxValve;
class FractionCollectionProcess;
class LeakSensorA1;
class LeakSensorProcess;

// The main process of the hosted fraction box, "FractionBoxMain": it owns the box's converter channels,
// its leak sensor and its delay sensor, registers the box's simulated electronics, loads the built-in
// sequencer program, configures the event controller for the valve's service mode and, once the slave is connected, polls it every second until it reports its leak
// sensor's data.
//
// Made by the box's core factory; its handlers run on its own thread.
class FractionBoxMain : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr uint8_t GROUP_READY = 128;
    static constexpr uint8_t DELAY_SENSOR_GROUP = 130;
    static constexpr uint32_t READY_POLL_COOKIE = 0;

    FractionBoxMain();
    ~FractionBoxMain() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

private:
    void initPhase2(InitSignal& signal);

    std::unique_ptr<DiagADC> diagAdc;
    std::unique_ptr<LeakSensorProcess> leakSensors;
    LeakSensorA1* leakSensor = nullptr;
    std::unique_ptr<DelaySensor> delaySensor;
    std::unique_ptr<FractionBoxValve> valve;
    std::unique_ptr<FractionCollectionProcess> fractionCollection;
    HostedSlaveReadyPoll readyPoll;
};
