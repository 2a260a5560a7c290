#include "DQNDebugClient.h"

#include "ConnectSig.h"
#include "DisconnectSig.h"
#include "GPIOCommandSig.h"
#include "GPIOEventSig.h"
#include "InitSignal.h"
#include "LibraryForm.h"
#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "Parser.h"
#include "RegUserSig.h"
#include "ServiceAvailableSig.h"
#include "SyntaxTableEntry.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "VersionInfo.h"

#include <iomanip>

namespace
{
TraceScope clientScope("DQNDebugClient");

constexpr int32_t O = LIBRARY_FORM ? 35500 : 0;
constexpr int32_t CONNECT = 22500 + O;
constexpr int32_t DISCONNECT = 22501 + O;
constexpr int32_t SEND = 22502 + O;
constexpr uint32_t NON_OFFICIALS = 0x400;
constexpr int32_t GPIO_SERVICE = 0;
const char* const SERVICES[] = {"GPIO", "DQN_VOLT"};

const SyntaxTableEntry COMMANDS[] = {
    {"DQN:~CON <inout:Int_0_1><inout:String_32>", CONNECT, "DQNDebugClient", nullptr, NON_OFFICIALS},
    {"DQN:~DIS <inout:Int_0_1>", DISCONNECT, "DQNDebugClient", nullptr, NON_OFFICIALS},
    {"DQN:~SEND <inout:Int_0_1><inout:Int_0_2><inout:Int_0_65535><inout:Int_0_65535>", SEND, "DQNDebugClient", nullptr,
     NON_OFFICIALS},
};
}  // namespace

DQNDebugClient::DQNDebugClient()
    : AppProcess("DQNDebugClient", PRIORITY, STACK_SIZE, 1),
      moduleId(VersionInfo::GetType(-1) + ":" + VersionInfo::GetSerialNumber(-1))
{
}

DQNDebugClient::~DQNDebugClient()
{
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
}

void DQNDebugClient::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 1)
        remotePid = signal->getPid("Remote", true);
    else if (signal->getPhase() == 2)
    {
        Parser::registerSyntaxList(sizeof COMMANDS / sizeof COMMANDS[0], COMMANDS);
        for (const char* service : SERVICES)
        {
            auto* registration = new RegUserSig();
            registration->addService(service);
            OSUtil::Send(registration, remotePid);
        }
    }
    AppProcess::DefaultInitHandler(signal);
}

uint16_t& DQNDebugClient::socketOf(int32_t service)
{
    return service == GPIO_SERVICE ? gpioSocket : voltageSocket;
}

void DQNDebugClient::sigHandler(SigBase* signal)
{
    if (auto* answer = signalCast<ConnectSig>(signal))
    {
        const std::string head = "DQNDebugClient::sigHandler(ConnectSig) " + answer->serviceName + ", " + answer->moduleId;
        if (answer->rsid == 0 || answer->result != 0)
            TRACE_STREAM(clientScope, 1, head << " rejects connection");
        else
        {
            TRACE_STREAM(clientScope, 1, head << " accepts connection, RSID is " << answer->rsid);
            if (answer->serviceName == SERVICES[0])
                gpioSocket = answer->rsid;
            else if (answer->serviceName == SERVICES[1])
                voltageSocket = answer->rsid;
        }
        signal->free();
    }
    else if (auto* closed = signalCast<DisconnectSig>(signal))
    {
        for (int32_t service = 0; service < 2; ++service)
        {
            if (closed->rsid == 0 || closed->rsid != socketOf(service))
                continue;
            TRACE_STREAM(clientScope, 1,
                         "DQNDebugClient::sigHandler(DisonnectSig) terminates connection with " << SERVICES[service]);
            socketOf(service) = 0;
            break;
        }
        signal->free();
    }
    else if (auto* available = signalCast<ServiceAvailableSig>(signal))
    {
        if (available->moduleId == moduleId)
            TRACE_STREAM(clientScope, 1, "DQNDebugClient::sigHandler(ServiceAvailableSig) service available (which one?)");
        signal->free();
    }
    else if (auto* command = signalCast<TotabSignal>(signal))
    {
        handleCommand(*command);
        command->ReturnToSender();
    }
    else if (auto* report = signalCast<GPIOEventSig>(signal))
    {
        uint16_t levels = 0;
        uint16_t edges = 0;
        report->getLevelsAndEdges(levels, edges);
        TRACE_STREAM(clientScope, 1, "DQNDebugClient::sigHandler(GPIOEventSig) receives levels 0x"
                                         << std::uppercase << std::hex << std::setfill('0') << std::setw(4) << levels
                                         << ", edges 0x" << std::setw(4) << edges);
        signal->free();
    }
    else
        handleSystemSignal(signal);
}

void DQNDebugClient::handleCommand(TotabSignal& command)
{
    const int32_t service = command.getInt(0, 0) == GPIO_SERVICE ? 0 : 1;
    uint16_t& socket = socketOf(service);
    switch (command.getToken())
    {
    case CONNECT:
        command.setAck(1);
        OSUtil::Send(new ConnectSig(SERVICES[service], command.getStr(1, 0)), remotePid);
        break;
    case DISCONNECT:
        if (socket == 0)
            break;
        command.setAck(1);
        OSUtil::Send(new DisconnectSig(socket), remotePid);
        socket = 0;
        break;
    case SEND:
    {
        if (socket == 0)
            break;
        auto* remote = new GPIOCommandSig();
        remote->rsid = socket;
        remote->setCommand(static_cast<uint16_t>(command.getInt(1, 0)));
        remote->setArguments(static_cast<uint16_t>(command.getInt(2, 0)), static_cast<uint16_t>(command.getInt(3, 0)));
        OSUtil::Send(remote, remotePid);
        command.setAck(1);
        break;
    }
    default:
        break;
    }
}
