#pragma once

#include <cstdint>
#include <memory>

#include "AppProcess.h"
#include "HostedSlaveTimers.h"

class DiagADC;
class LeakSensorA1;
class LeakSensorProcess;
class Parkade;
class RotaryValve;
class ValveTagHandler;

// The main process "UniversalValveMain" of the hosted universal valve: builds, wires and starts the
// valve's firmware objects (the rotary valve with its tag handler, peak parking, the diagnostic converter
// and the leak sensor), and in the INIT phases defines the valve's start-up rules, makes the hardware
// simulator, announces the raw-data source "Dummy", connects the block to its CAN-slave proxy and sends
// the built-in sequencer program. Once the slave is connected it polls it every second until it answers
// ready and drives the raw-data time base every 100 ms.
//
// Made and started by the valve's core factory on the core's thread; its handlers run on its own thread.
class UniversalValveMain : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr uint8_t READY_GROUP = 131;
    static constexpr uint32_t READY_POLL_COOKIE = 1;
    static constexpr uint32_t RAW_DATA_COOKIE = 2;

    UniversalValveMain();
    ~UniversalValveMain() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

private:

    std::unique_ptr<RotaryValve> valve;
    std::unique_ptr<ValveTagHandler> tagHandler;
    std::unique_ptr<DiagADC> diagAdc;
    std::unique_ptr<LeakSensorProcess> leakSensors;
    // Owned by the leak-sensor process once registered.
    LeakSensorA1* leakSensor = nullptr;
    std::unique_ptr<Parkade> parkade;
    HostedSlaveTimers timers;
};
