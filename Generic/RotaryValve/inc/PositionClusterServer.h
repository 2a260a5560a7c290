#pragma once

#include <cstdint>

#include "AppProcess.h"
#include "ValveLockerConnection.h"

class DisconnectSig;
class PositionClusterServerSignal;
class RemoteValvePositionSig;
class RequestConnectSig;

// The position-cluster server of a valve, "ValvePathServer", "ValvePath1Server" or "ValvePath2Server" by
// valve index: it offers the valve to position clusters as the remote service "ValvePath", "ValvePath1"
// or "ValvePath2". One cluster client at a time connects; the server locks the valve into the cluster
// for it, relays the cluster events both ways and releases the valve when either side ends the
// connection. It holds no cluster logic of its own.
//
// One process; every member is touched by its own thread only.
class PositionClusterServer : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 0;
    static constexpr uint32_t STACK_SIZE = 8000;

    explicit PositionClusterServer(int32_t valveIndex);
    ~PositionClusterServer() override;

    static const char* processName(int32_t valveIndex);
    static const char* serviceName(int32_t valveIndex);

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

private:
    void onConnectRequest(RequestConnectSig* request);
    void onDisconnect(const DisconnectSig& request);
    void onClientEvent(const RemoteValvePositionSig& event);
    void onValve(const PositionClusterServerSignal& signal);

    const int32_t index;
    int32_t remotePid = -1;
    int32_t valvePid = -1;
    ValveLockerConnection connection;
};
