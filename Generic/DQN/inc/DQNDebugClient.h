#pragma once

#include <cstdint>
#include <string>

#include "AppProcess.h"

class TotabSignal;

// The process "DQNDebugClient": a remote client of the connector services "GPIO" and "DQN_VOLT" of
// another module, driven by its commands "DQN:~CON", "DQN:~DIS" and "DQN:~SEND", which traces what the
// services answer and report. It holds at most one connection per service.
//
// Runs on its own thread; the connector process makes and starts it.
class DQNDebugClient : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;

    DQNDebugClient();
    ~DQNDebugClient() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;

private:
    void handleCommand(TotabSignal& command);
    uint16_t& socketOf(int32_t service);

    int32_t remotePid = -1;
    uint16_t gpioSocket = 0;
    uint16_t voltageSocket = 0;
    std::string moduleId;
};
