#pragma once

#include "LEDHandler.h"

// The LED handler of a hosted bus slave's core (type 6): the slave's LED, reached as an application
// message of group 1 through the core's "CanSlaveProxy". It plays its start-up sequence once the slave
// reports its connection.
//
// Runs on its own thread.
class LEDHandlerCanSlave : public LEDHandler
{
public:
    static constexpr uint8_t APP_GROUP = 1;
    static constexpr uint8_t COMMAND_SHOW = 0;

    LEDHandlerCanSlave();
    ~LEDHandlerCanSlave() override;

protected:
    void setState(int32_t state) override;
    void showCurrent() override;
    void show(int32_t state) override;
    void initPhase(InitSignal& signal) override;
    bool handleOwnSignal(SigBase* signal) override;

private:
    int32_t proxyPid = -1;
    int32_t wishedState = 0;
};
