/*
 * Turns the TORV text commands into signals for a remote Torvilan and traces the events and
 * replies that come back. The connection object sees each incoming signal first and supplies the
 * remote pid and the rsid that a request needs. One command, the overcurrent, goes to the local
 * TorvilanSSV process instead, whose pid is fetched in INIT phase 1. A command is acknowledged as
 * soon as its request is sent, so the remote's later reply shows up in the trace and not in the
 * acknowledgement.
 */
#include "TorvilanDebugClient.h"

#include "CanSlaveAppSig.h"
#include "InitSignal.h"
#include "OSUtilSignal.h"
#include "Parser.h"
#include "RemoteDebugConnection.h"
#include "RemoteTorvilanCommandSig.h"
#include "RemoteTorvilanEventSig.h"
#include "SignalHandle.h"
#include "SyntaxTableEntry.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TraceScope.h"

#include <iterator>

namespace
{
TraceScope scope("TorvilanDebugClient");

constexpr const char* NAME = "TorvilanDebugClient";
constexpr const char* SERVICE = "Torvilan";
constexpr uint32_t NON_OFFICIALS = 0x400;
constexpr uint8_t SSV_GROUP = 128;
constexpr uint8_t SSV_OVERCURRENT = 2;

const SyntaxTableEntry SYNTAX[] = {
    {"TORV:~CON <inout:String_32>", TorvilanDebugClient::TOKEN_CONNECT, NAME, nullptr, NON_OFFICIALS},
    {"TORV:~DIS", TorvilanDebugClient::TOKEN_DISCONNECT, NAME, nullptr, NON_OFFICIALS},
    {"TORV:~OCUR <inout:Int_0_1>", TorvilanDebugClient::TOKEN_OVERCURRENT, NAME, nullptr, NON_OFFICIALS},
    {"TORV:~SEND <inout:Int_0_3><inout:Int_0_8>[<inout:int...>]", TorvilanDebugClient::TOKEN_SEND, NAME, nullptr,
     NON_OFFICIALS},
};

// The values after the hardware and the command number.
int32_t value(TotabSignal& command, uint32_t n) { return command.getInt(2, n); }
}  // namespace

TorvilanDebugClient::TorvilanDebugClient() : AppProcess(NAME, PRIORITY, STACK_SIZE, 1), connection(NAME, SERVICE, scope) {}

TorvilanDebugClient::~TorvilanDebugClient() = default;

void TorvilanDebugClient::registerCommands()
{
    Parser::registerSyntaxList(static_cast<uint32_t>(std::size(SYNTAX)), SYNTAX);
}

void TorvilanDebugClient::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 1)
        ssvPid = signal->getPid("TorvilanSSV");
    else if (signal->getPhase() == 2)
        connection.registerUser(signal->getPid("Remote"));
    // The base handler gets the signal in every phase, also in those with no work here, and after
    // the pids have been read from it.
    AppProcess::DefaultInitHandler(signal);
}

void TorvilanDebugClient::sigHandler(SigBase* signal)
{
    // When the connection has taken the signal, nothing here may touch it again.
    if (connection.take(signal))
        return;
    if (auto* event = signalCast<RemoteTorvilanEventSig>(signal))
    {
        // The handle owns the signal for the length of this branch, so the trace must read it
        // before the scope ends.
        SignalHandle<RemoteTorvilanEventSig> owned(event);
        TRACE_STREAM(scope, 1,
                     "TorvilanDebugClient::sigHandler(RemoteTorvilanEventSig) receives " << event->toString());
    }
    else if (auto* reply = signalCast<RemoteTorvilanCommandSig>(signal))
    {
        SignalHandle<RemoteTorvilanCommandSig> owned(reply);
        TRACE_STREAM(scope, 1,
                     "TorvilanDebugClient::sigHandler(RemoteTorvilanCommandSig) receives " << reply->toString());
    }
    else if (auto* command = signalCast<TotabSignal>(signal))
    {
        // The acknowledgement is written before the signal goes back, since the command belongs to
        // its sender afterwards.
        command->setAck(onCommand(*command) ? 1 : 0);
        command->ReturnToSender();
    }
    else
        handleSystemSignal(signal);
}

bool TorvilanDebugClient::onCommand(TotabSignal& command)
{
    switch (command.getToken())
    {
    case TOKEN_CONNECT:
        return connection.connect(command.getStr(0, 0));
    case TOKEN_DISCONNECT:
        return connection.disconnect();
    case TOKEN_OVERCURRENT:
    {
        const int32_t n = command.getInt(0, 0);
        TRACE_STREAM(scope, 1, "TorvilanDebugClient::sigHandler(TotabSignal) sends overcurrent to SSV #" << n);
        // The first byte is the valve number and the other two are zero: TORV:~OCUR 1 sends 1, 0,
        // 0. The array is handed on with the signal and not freed here.
        auto* data = new uint8_t[3]{static_cast<uint8_t>(n), 0, 0};
        OSUtil::Send(new CanSlaveAppDataSig(SSV_GROUP, SSV_OVERCURRENT, data, 3), ssvPid);
        return true;
    }
    case TOKEN_SEND:
        return send(command);
    default:
        return false;
    }
}

// Checks the number of arguments for the chosen hardware and command, fills in the request and
// sends it. A wrong count returns false before anything is sent.
bool TorvilanDebugClient::send(TotabSignal& command)
{
    const auto h = static_cast<uint16_t>(command.getInt(0, 0));
    const auto k = static_cast<uint16_t>(command.getInt(1, 0));
    // An rsid of 0 means that there is no connection to send over.
    if (connection.rsid() == 0 || k > RemoteTorvilanCommandSig::CLER)
        return false;
    // The count includes the hardware and the command number, so 2 means no further values and 4
    // means two of them.
    const int32_t count = command.argCount();
    // The handle frees the request on the early returns below; release() at the end gives it up to
    // Send.
    SignalHandle<RemoteTorvilanCommandSig> request(new RemoteTorvilanCommandSig(h, k));
    const bool ssv = h == RemoteTorvilanCommandSig::SSV;
    if (k == RemoteTorvilanCommandSig::INIT && ssv)
    {
        if (count != 3)
            return false;
        request->setSSV(static_cast<uint16_t>(value(command, 0)), 0);
    }
    else if (k == RemoteTorvilanCommandSig::SWITCH && ssv)
    {
        if (count != 4)
            return false;
        request->setSSV(static_cast<uint16_t>(value(command, 0)), static_cast<uint16_t>(value(command, 1)));
    }
    else if (k == RemoteTorvilanCommandSig::SWITCH && h != RemoteTorvilanCommandSig::PMP)
    {
        // Hardware other than SSV and PMP takes a single position; the next branch refuses a
        // switch of PMP.
        if (count != 3)
            return false;
        request->setPosition(static_cast<uint16_t>(value(command, 0)));
    }
    else if (k == RemoteTorvilanCommandSig::SWITCH)
        return false;
    else if (k == RemoteTorvilanCommandSig::PURGE_VOL || k == RemoteTorvilanCommandSig::PURGE_TIME)
    {
        if (count != 4)
            return false;
        // The first value fills two of the pump's parameters: the values 5 and 30 become
        // setPump(5, 5, 30).
        const auto a = static_cast<uint16_t>(value(command, 0));
        request->setPump(a, a, static_cast<uint16_t>(value(command, 1)));
    }
    else if (count != 2)
        return false;
    request->setReply(RemoteTorvilanCommandSig::OK);
    TRACE_STREAM(scope, 1,
                 "TorvilanDebugClient::sigHandler(TotabSignal) sends RemoteTorvilanCommandSig " << request->toString());
    request->rsid = connection.rsid();
    OSUtil::Send(request.release(), connection.remotePid());
    return true;
}
