#pragma once

#include <cstdint>

#include "AppProcess.h"
#include "RemoteDebugConnection.h"

class InitSignal;
class TotabSignal;

// Plays a remote partner of the service "Torvilan" from the debug shell: "TORV:~CON" connects to the
// service of a module (this one or another), "TORV:~SEND" sends it any command for any part as a partner
// module would, "TORV:~DIS" closes the connection and "TORV:~OCUR" plays an overcurrent report of the
// module's own solvent selection valve. Every answer and event the service sends back is traced.
//
// One process, made, started and ended by the remote service, which registers its commands.
class TorvilanDebugClient : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr int32_t TOKEN_CONNECT = 22908;
    static constexpr int32_t TOKEN_DISCONNECT = 22909;
    static constexpr int32_t TOKEN_OVERCURRENT = 22910;
    static constexpr int32_t TOKEN_SEND = 22911;

    TorvilanDebugClient();
    ~TorvilanDebugClient() override;

    // The client's four commands, registered with the calling block's parser.
    static void registerCommands();

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;

private:
    // True when the command is acknowledged.
    bool onCommand(TotabSignal& command);
    bool send(TotabSignal& command);

    RemoteDebugConnection connection;
    int32_t ssvPid = -1;
};
