/*
 * Keeps a client's single connection to a service, made through the process whose pid registerUser
 * stores. connect only sends a request; take later receives the answer and records the socket
 * number. A socket of 0 means not connected, and both connect and disconnect decide by it.
 */
#include "RemoteDebugConnection.h"

#include "ConnectSig.h"
#include "DisconnectSig.h"
#include "OSUtilSignal.h"
#include "RegUserSig.h"
#include "Trace.h"
#include "TraceScope.h"

#include <utility>

RemoteDebugConnection::RemoteDebugConnection(std::string client, std::string service, TraceScope& scope)
    : client(std::move(client)), service(std::move(service)), scope(scope)
{
}

void RemoteDebugConnection::registerUser(int32_t pid)
{
    remote = pid;
    auto* user = new RegUserSig;
    user->addService(service);
    OSUtil::Send(user, remote);
}

// True means the signal was used and freed here; on false it is untouched and stays the caller's.
bool RemoteDebugConnection::take(SigBase* signal)
{
    if (auto* answer = signalCast<ConnectSig>(signal))
    {
        // A refusal comes as the same signal class, so both number and result are tested; it
        // leaves socket unchanged.
        const bool accepted = answer->rsid != 0 && answer->result == 0;
        TRACE_STREAM(scope, 1,
                     client << "::sigHandler(ConnectSig) " << answer->serviceName << ", " << answer->moduleId
                            << (accepted ? " accepts connection, RSID is " + std::to_string(answer->rsid)
                                         : std::string(" rejects connection")));
        if (accepted)
            socket = answer->rsid;
    }
    else if (auto* notice = signalCast<DisconnectSig>(signal))
    {
        if (notice->rsid == socket)
        {
            TRACE_STREAM(scope, 1, client << "::sigHandler(DisonnectSig) terminates connection");
            socket = 0;
        }
    }
    else
        return false;
    signal->free();
    return true;
}

bool RemoteDebugConnection::connect(const char* module)
{
    if (socket != 0)
        return false;
    OSUtil::Send(new ConnectSig(service, module != nullptr ? module : ""), remote);
    return true;
}

bool RemoteDebugConnection::disconnect()
{
    if (socket == 0)
        return false;
    OSUtil::Send(new DisconnectSig(socket), remote);
    // Cleared at once, as RemoteHandler sends no confirmation to the side that disconnects.
    socket = 0;
    return true;
}
