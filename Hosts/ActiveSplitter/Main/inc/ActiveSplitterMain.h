#pragma once

#include <cstdint>
#include <memory>

#include "AppProcess.h"
#include "HostedSlaveTimers.h"

class ActiveSplitterValve;
class DiagADC;
class LeakSensorA1;
class LeakSensorProcess;
class ValveTagHandler;

// The main process "ActiveSplitterMain" of the hosted active splitter: builds and starts the splitter
// valve with its tag handler, the diagnostic converter and the leak sensor, and in the INIT phases
// defines the splitter's events and state machines, makes the simulator of its electronics, connects the
// block to its CAN-slave proxy and sends the built-in sequencer program. Once the slave is connected it
// polls it every second until it answers ready and drives the raw-data time base every 100 ms.
//
// Made and started by the splitter's core factory on the core's thread; its handlers run on its own
// thread.
class ActiveSplitterMain : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr uint8_t READY_GROUP = 129;
    static constexpr uint32_t READY_POLL_COOKIE = 1;
    static constexpr uint32_t RAW_DATA_COOKIE = 2;

    ActiveSplitterMain();
    ~ActiveSplitterMain() override;

    // The board's temperature from converter channel 2; the leak sensor's ambient, 8 degrees below it;
    // the leak sensor's current from channel 3. 16 bits over 5 V.
    static double boardTemperature();
    static double leakTemperature();
    static double leakVoltage();

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

private:

    std::unique_ptr<ActiveSplitterValve> valve;
    std::unique_ptr<ValveTagHandler> tagHandler;
    std::unique_ptr<DiagADC> diagAdc;
    std::unique_ptr<LeakSensorProcess> leakSensors;
    // Owned by the leak-sensor process once registered.
    LeakSensorA1* leakSensor = nullptr;
    HostedSlaveTimers timers;
};
