#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AppProcess.h"

class CanSlaveAppDataSig;
class ColumnTagHandler;
class DiagADC;
class DiagBuffer;
class FennoColumn;
class FennoFan;
class FennoPeltier;
class FennoPower;
class FennoSetpoint;
class FennoTemp;
class LeakSensorProcess;
class Parkade;
class RotaryValve;
class TotabSignal;
class ValveTagHandler;

// The main process "FennoMain" of the hosted column thermostat: builds, wires and starts the thermostat's
// processes (the two Peltier stages, setpoints, temperature measurement, fans, power budget, column
// places, column tags, the column-switching valve with its tag, peak parking and the leak sensor), and in
// the INIT phases defines the column places, the rule set, the host's commands and parameters, announces
// the raw-data sources, makes the hardware simulator, reports the model's features and sends the
// built-in sequencer program. It follows the door sensor ("ACT:DOOR?", buffer "DOOR").
//
// Made and started by the thermostat's core factory on the core's thread; its handlers run on its own
// thread.
class FennoMain : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr uint8_t DOOR_GROUP = 133;
    static constexpr int32_t TOKEN_DOOR = 21405;

    explicit FennoMain(const std::string& model);
    ~FennoMain() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

    // The inputs the host derives from its diagnostic converter, in °C and V.
    static double boardTemperature();
    static double leakTemperature();
    static double leakVoltage();

private:
    void doorMessage(const CanSlaveAppDataSig& message);
    void doorQuery(TotabSignal& command);
    void initPhase1();
    void initPhase2(InitSignal& signal);

    std::unique_ptr<FennoPeltier> leftPeltier;
    std::unique_ptr<FennoPeltier> rightPeltier;
    std::unique_ptr<FennoSetpoint> setpoint;
    std::unique_ptr<FennoTemp> temp;
    std::unique_ptr<FennoFan> fan;
    std::unique_ptr<FennoPower> power;
    std::unique_ptr<FennoColumn> column;
    std::unique_ptr<ColumnTagHandler> columnTags;
    std::unique_ptr<RotaryValve> valve;
    std::unique_ptr<ValveTagHandler> valveTag;
    // The valve tag's default block, which the valve tag handler reads from for its whole life.
    std::vector<uint8_t> valveTagImage;
    std::unique_ptr<Parkade> parkade;
    std::unique_ptr<DiagADC> diagAdc;
    std::unique_ptr<LeakSensorProcess> leakSensors;
    std::unique_ptr<DiagBuffer> doorBuffer;
    bool doorOpen = false;
};
