#pragma once

#include <cstdint>
#include <string>

#include "AppProcess.h"
#include "FennoColumnValveMap.h"

class EventSignal;
class FennoTempSig;
class RotaryValveInfoSig;
class TotabSignal;

// The process "FennoColumn" of the column thermostat: the eight column places (1 to 4 in the left zone,
// 5 to 8 in the right) and the column-switching valve that connects one of them. It keeps the column
// valve map in non-volatile memory ("ColumnValveMap", "CVM"), checks that the valve present is the one
// the map was made for and that the host supports it, works out the active place from the valve's
// reports (or takes the one set with "ACL") and tells the column-tag handler which place is active and
// which temperature a zone's places have reached. It records the highest temperature the valve has seen
// in its valve tag ("PT") and warns when a zone runs more than 3 K above the valve's limit.
//
// Made and started by the host's main, which ends and deletes it; all its state belongs to its own thread.
class FennoColumn : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr double NO_SETPOINT = -274.0;

    FennoColumn();
    ~FennoColumn() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;

private:
    void onCommand(TotabSignal& command);
    void onEvent(const EventSignal& event);
    void onValveReport(const RotaryValveInfoSig& report);
    void watchTemperature(const FennoTempSig& temperatures);
    int32_t setMap(TotabSignal& command);
    void checkMap();
    void updateActivePlace();
    void updateValvePeak(double temperature);
    // The temperature to the places of a zone (first place index, four places), then the valve peak.
    void zoneReady(int32_t firstIndex, double setpoint);
    void readMap();

    int32_t columnTagHandlerPid = -1;
    int32_t tagHandlerPid = -1;
    std::string valveType = "NoValve";
    uint8_t valvePosition = 1;
    FennoColumnValveMap map;
    int32_t mapHandle = -1;
    bool automatic = true;
    int32_t manualPlace = 0;
    bool mapValid = false;
    int32_t activePlace = 0;
    double leftSetpoint = NO_SETPOINT;
    double rightSetpoint = NO_SETPOINT;
    uint8_t valveMaxTemperature = 0;
    uint8_t valvePeakTemperature = 0;
    bool overTemperature = false;
};
