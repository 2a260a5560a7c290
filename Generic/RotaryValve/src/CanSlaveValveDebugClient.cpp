#include "CanSlaveValveDebugClient.h"

#include "CanSlaveValveSig.h"
#include "InitSignal.h"
#include "OSUtilSignal.h"
#include "Parser.h"
#include "RemoteDebugConnection.h"
#include "SignalHandle.h"
#include "SyntaxTableEntry.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TraceScope.h"

#include <iterator>
#include <string>

namespace
{
TraceScope scope("CanSlaveValveDebugClient");

constexpr const char* NAME = "CanSlaveValveDebugClient";
constexpr const char* SERVICE = "CanSlaveValve";
constexpr uint32_t NON_OFFICIALS = 1024;

const SyntaxTableEntry SYNTAX[] = {
    {"CSV:~CON <inout:String_32>", CanSlaveValveDebugClient::TOKEN_CONNECT, NAME, nullptr, NON_OFFICIALS},
    {"CSV:~DIS", CanSlaveValveDebugClient::TOKEN_DISCONNECT, NAME, nullptr, NON_OFFICIALS},
    {"CSV:~SEND <inout:int><inout:int>", CanSlaveValveDebugClient::TOKEN_SEND, NAME, nullptr, NON_OFFICIALS},
};

const char* commandName(int32_t code)
{
    switch (code)
    {
    case CanSlaveValveCommandSig::RS_CS_VALVE_INIT:
        return "RS_CS_VALVE_INIT";
    case CanSlaveValveCommandSig::RS_CS_VALVE_POS:
        return "RS_CS_VALVE_POS";
    case CanSlaveValveCommandSig::RS_CS_VALVE_CLEAR_ERROR:
        return "RS_CS_VALVE_CLEAR_ERROR";
    default:
        return nullptr;
    }
}

const char* stateName(int32_t state)
{
    switch (state)
    {
    case CanSlaveValveEventSig::RS_CS_VALVE_STATE_READY:
        return "RS_CS_VALVE_STATE_READY";
    case CanSlaveValveEventSig::RS_CS_VALVE_STATE_RUNNING:
        return "RS_CS_VALVE_STATE_RUNNING";
    case CanSlaveValveEventSig::RS_CS_VALVE_STATE_NOT_READY:
        return "RS_CS_VALVE_STATE_NOT_READY";
    case CanSlaveValveEventSig::RS_CS_VALVE_STATE_ERROR:
        return "RS_CS_VALVE_STATE_ERROR";
    default:
        return nullptr;
    }
}
}  // namespace

CanSlaveValveDebugClient::CanSlaveValveDebugClient()
    : AppProcess(NAME, PRIORITY, STACK_SIZE, 1), connection(NAME, SERVICE, scope)
{
}

CanSlaveValveDebugClient::~CanSlaveValveDebugClient() = default;

void CanSlaveValveDebugClient::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 2)
    {
        Parser::registerSyntaxList(static_cast<uint32_t>(std::size(SYNTAX)), SYNTAX);
        connection.registerUser(signal->getPid("Remote"));
    }
    AppProcess::DefaultInitHandler(signal);
}

void CanSlaveValveDebugClient::sigHandler(SigBase* signal)
{
    if (connection.take(signal))
        return;
    if (auto* event = signalCast<CanSlaveValveEventSig>(signal))
    {
        SignalHandle<CanSlaveValveEventSig> owned(event);
        onEvent(*event);
    }
    else if (auto* command = signalCast<TotabSignal>(signal))
    {
        onCommand(*command);
        command->ReturnToSender();
    }
    else
        handleSystemSignal(signal);
}

void CanSlaveValveDebugClient::onEvent(const CanSlaveValveEventSig& event) const
{
    const int32_t e = event.getCode();
    const int32_t p = event.getParameter();
    std::string rest;
    switch (e)
    {
    case CanSlaveValveEventSig::RS_CS_VALVE_SWITCHED_FAILED:
        rest = "RS_CS_VALVE_SWITCHED_FAILED with parameter " + std::to_string(p);
        break;
    case CanSlaveValveEventSig::RS_CS_VALVE_POS_DONE:
        rest = "RS_CS_VALVE_POS_DONE with parameter " + std::to_string(p);
        break;
    case CanSlaveValveEventSig::RS_CS_VALVE_ACT_POS:
        rest = "RS_CS_VALVE_ACT_POS with parameter " + std::to_string(p);
        break;
    case CanSlaveValveEventSig::RS_CS_VALVE_STATE:
        rest = stateName(p) != nullptr ? std::string("RS_CS_VALVE_STATE with state ") + stateName(p)
                                       : "RS_CS_VALVE_STATE with unknown state " + std::to_string(p);
        break;
    default:
        rest = "unknown event " + std::to_string(e) + " with parameter " + std::to_string(p);
        break;
    }
    TRACE_STREAM(scope, 1, "CanSlaveValveDebugClient::sigHandler(CanSlaveValveEventSig) receives " << rest);
}

void CanSlaveValveDebugClient::onCommand(TotabSignal& command)
{
    switch (command.getToken())
    {
    case TOKEN_CONNECT:
        command.setAck(connection.connect(command.getStr(0, 0)) ? 1 : 0);
        return;
    case TOKEN_DISCONNECT:
        command.setAck(connection.disconnect() ? 1 : 0);
        return;
    case TOKEN_SEND:
    {
        if (connection.rsid() == 0)
        {
            command.setAck(0);
            return;
        }
        command.setAck(1);
        const int32_t c = command.getInt(0, 0);
        const int32_t p = command.getInt(1, 0);
        if (const char* name = commandName(c))
            TRACE_STREAM(scope, 1, "CanSlaveValveDebugClient::sigHandler(TotabSignal) sends " << name << " with parameter " << p);
        else
            TRACE_STREAM(scope, 1, "CanSlaveValveDebugClient::sigHandler(TotabSignal) sends unknown command "
                                       << c << " with parameter " << p);
        OSUtil::Send(new CanSlaveValveCommandSig(connection.rsid(), static_cast<uint16_t>(c), p), connection.remotePid());
        return;
    }
    default:
        command.setAck(0);
        return;
    }
}
