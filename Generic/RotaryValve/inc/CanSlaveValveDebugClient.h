#pragma once

#include <cstdint>

#include "AppProcess.h"
#include "RemoteDebugConnection.h"

class CanSlaveValveEventSig;
class TotabSignal;

// Plays the CAN master of a valve from the debug shell: "CSV:~CON" connects to the service
// "CanSlaveValve" of a module (this one or another), "CSV:~SEND" sends it a valve command and "CSV:~DIS"
// closes the connection; the valve's events are traced.
//
// One process; its handler runs on its own thread.
class CanSlaveValveDebugClient : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr int32_t TOKEN_CONNECT = 15830;
    static constexpr int32_t TOKEN_DISCONNECT = 15831;
    static constexpr int32_t TOKEN_SEND = 15832;

    CanSlaveValveDebugClient();
    ~CanSlaveValveDebugClient() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;

private:
    void onEvent(const CanSlaveValveEventSig& event) const;
    void onCommand(TotabSignal& command);

    RemoteDebugConnection connection;
};
