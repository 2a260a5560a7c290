#pragma once

#include <cstdint>
#include <memory>

#include "AppProcess.h"

class CanSlaveAppDataSig;
class TotabSignal;
class YevFanStatus;

// The fan of the interface box, the process "YevFan": it keeps the fan status that the box reports once
// a second (slave group 132), turns the box's temperature-error flag into the triggers of its
// overtemperature condition with the error 26010, hands the fan to the fan handler as fan 0 and answers
// the hidden fan-mode command and the status query. It starts itself when made.
//
// Its handlers run on its own thread; the fan handler reads the status through the fan it was given.
class YevFan : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr uint8_t GROUP = 132;
    static constexpr int32_t TRIGGER_TEMPERATURE_ERROR = 541;
    static constexpr int32_t TRIGGER_TEMPERATURE_OK = 542;
    static constexpr int32_t ERROR_TEMPERATURE = 26010;

    YevFan();
    ~YevFan() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;

private:
    void handleStatus(const CanSlaveAppDataSig& message);
    void handleCommand(TotabSignal& command);

    int32_t canSlaveProxyPid = -1;
    uint8_t mode = 2;
    std::shared_ptr<YevFanStatus> status;
    bool temperatureErrorReported = false;
};
