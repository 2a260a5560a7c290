#pragma once

#include <cstdint>

#include "AppProcess.h"

class CanSlaveAppDataSig;
class IntervalTimer;

// The test client of a hosted slave core's "CanSlaveProxy", started from the debug shell with
// "CanSlaveProxyStartTestProc()": it owns group 66 and, once the slave is connected, sends it every
// second a message of command 49 with a growing piece of "0123456789ABCDEFGHIJKLMNOPQRST" and traces the
// answer.
//
// Its state belongs to its own thread; one runs at a time in the program.
class CanSlaveTestProc : public AppProcess
{
public:
    static constexpr uint8_t GROUP = 66;
    static constexpr uint8_t COMMAND = 49;
    static constexpr uint32_t TICK_MS = 1000;
    static constexpr int32_t REPLY_WAIT_MS = 2000;

    CanSlaveTestProc();
    ~CanSlaveTestProc() override;

    // Hunts "CanSlaveProxy", starts the tick and registers group 66.
    void onThreadStart() override;
    void onThreadEnd() override;
    void sigHandler(SigBase* signal) override;

private:
    void onTick();
    static void traceMessage(CanSlaveAppDataSig* message);

    IntervalTimer* timer = nullptr;
    int32_t proxyPid = -1;
    bool connected = false;
};
