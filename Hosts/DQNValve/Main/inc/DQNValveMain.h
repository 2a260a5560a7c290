#pragma once

#include <cstdint>
#include <memory>

#include "AppProcess.h"

class CanSlaveAppDataSig;
class DQNClusterValve;
class DQNValveAdcCheck;
class DQNValvePartners;
class DQNVoutMonitor;
class EventSignal;
class FPGADriver;
class IntervalTimer;
class LeakSensorA1;
class LeakSensorProcess;
class Parkade;
class RotaryValve;
class TotabSignal;
class ValveTagHandler;

// The main process "DQNValveMain" of the hosted cluster valve: two two-position valves A and B in a
// simulated FPGA register, switched by its commands "~DCV:POS" and answered by "~DCV:STAT?", the
// event-controller items of the valves and of the start-up, the built-in sequencer program and the
// monitor of the 24 V supply that the connector gives the valve. Its rotary valve drives the register
// through the host's own slave messages (group 130), beside the valve's tag handler, peak parking and a
// leak sensor, which the host marks plugged in once the register reports it. Remote partners of its service
// "DqnValvePos" switch the module's valve through the module's "ValvePath" server.
//
// Made and started by the valve's core factory on the core's thread; its handlers run on its own thread.
class DQNValveMain : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr uint32_t VALVE_REGISTER = 0x400200B4;
    static constexpr uint32_t SECOND_REGISTER = 0x400200B8;
    static constexpr int32_t TOKEN_POSITION = 20600;
    static constexpr int32_t TOKEN_SIMULATED_POSITION = 20601;
    static constexpr int32_t TOKEN_STATUS = 20602;
    static constexpr uint32_t POLL_MS = 200;
    static constexpr uint32_t LEAK_CHECK_MS = 1000;
    static constexpr uint32_t LEAK_SENSOR_BIT = 0x80;
    static constexpr uint8_t VALVE_GROUP = 130;

    DQNValveMain();
    ~DQNValveMain() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

private:
    void handleCommand(TotabSignal& command);
    // The signals of the remote partners and of the "ValvePath" connection; false for any other.
    bool handlePartnerSignal(SigBase* signal);
    // A slave message of the module side's rotary valve; the answer goes back to its sender.
    void handleSlaveMessage(const CanSlaveAppDataSig& message);
    void checkLeakSensor();
    void killTimers();

    std::unique_ptr<Parkade> parkade;
    std::unique_ptr<DQNVoutMonitor> supply;
    std::unique_ptr<LeakSensorProcess> leakSensors;
    std::unique_ptr<DQNValveAdcCheck> adcCheck;
    std::unique_ptr<DQNValvePartners> partners;
    // Owned by the leak-sensor process once registered.
    LeakSensorA1* leakSensor = nullptr;
    std::unique_ptr<RotaryValve> rotaryValve;
    std::unique_ptr<ValveTagHandler> tagHandler;
    FPGADriver* fpga = nullptr;
    std::unique_ptr<DQNClusterValve> valve;
    IntervalTimer* pollTimer = nullptr;
    IntervalTimer* leakTimer = nullptr;
    int32_t rotaryValvePid = -1;
    int32_t remotePid = -1;
};
