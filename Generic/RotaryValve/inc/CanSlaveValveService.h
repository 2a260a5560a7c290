#pragma once

#include <cstdint>
#include <memory>

#include "AppProcess.h"
#include "ValveLockerConnection.h"

class CanSlaveValveCommandSig;
class CanSlaveValveDebugClient;
class CanSlaveValveSignal;
class DisconnectSig;
class RequestConnectSig;

// The remote service "CanSlaveValve" of valve index 0 or 1: one CAN master at a time connects to it over
// the broker "Remote"; the service locks the valve for it, relays the master's commands to the valve and
// the valve's events back, and releases the valve when either side ends the connection. It does not
// read what it relays. It makes and starts the debug client that plays such a master from the shell.
//
// One process; every member is touched by its own thread only.
class CanSlaveValveService : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 0;
    static constexpr uint32_t STACK_SIZE = 8000;

    explicit CanSlaveValveService(int32_t valveIndex);
    ~CanSlaveValveService() override;

    static const char* processName(int32_t valveIndex);

    // Starts the service, then its debug client.
    void Start() override;
    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

private:
    void onConnectRequest(RequestConnectSig* request);
    void onDisconnect(const DisconnectSig& request);
    void onCommand(const CanSlaveValveCommandSig& command);
    void onValve(CanSlaveValveSignal& signal);
    void onLockAnswer(const CanSlaveValveSignal& answer);
    void onUnlock();
    void onAvailable();

    const int32_t mValveIndex;
    int32_t mRemotePid = -1;
    int32_t mValvePid = -1;
    ValveLockerConnection mConnection;
    std::unique_ptr<CanSlaveValveDebugClient> mDebugClient;
};
