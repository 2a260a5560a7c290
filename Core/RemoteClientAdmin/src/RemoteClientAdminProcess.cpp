#include "RemoteClientAdminProcess.h"

#include "Assertion.h"
#include "BlockMap/BlockMap.h"
#include "ConnectSig.h"
#include "DeInitSignal.h"
#include "DisconnectSig.h"
#include "EventController.h"
#include "InitSignal.h"
#include "ListSignal.h"
#include "OSUtil.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "RegUserSig.h"
#include "RegisterForRemoteServiceSig.h"
#include "RegisterNotReadyBitSig.h"
#include "RegisterStartFilterSig.h"
#include "RemoteClient.h"
#include "RemoteClientTrace.h"
#include "RemoteSig.h"
#include "RemoteWrapperSig.h"
#include "ServiceAvailableSig.h"
#include "ServiceInfoSig.h"
#include "SigConsumer.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TraceForced.h"

#include <sstream>

TraceScope remoteClientAdminScope("RemoteClientAdminProcess");

namespace
{
constexpr uint8_t PRIORITY = 21;
constexpr uint32_t STACK_SIZE = 8000;
constexpr int32_t EVENT_TYPE = 'V';

// The administration of each block.
struct Instances
{
    Mutex mutex;
    BlockMap<RemoteClientAdminProcess*> map GUARDED_BY(mutex);
};

Instances& instances()
{
    static Instances table;
    return table;
}

int32_t block()
{
    return OSUtil::GetCurrentBlock();
}
}  // namespace

RemoteClientAdminProcess::RemoteClientAdminProcess() : AppProcess("RemoteClientAdminProcess", PRIORITY, STACK_SIZE, 1)
{
    Instances& table = instances();
    MutexLock guard(table.mutex);
    if (table.map.Contains(block()))
        PANIC("RemoteClientAdminProcess(): second instance within this block!");
    else
        table.map.Insert(block(), this);
    setSignalFilter(-1, {static_cast<int>(RegisterForRemoteServiceSig::classId())});
}

RemoteClientAdminProcess::~RemoteClientAdminProcess()
{
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
    {
        Instances& table = instances();
        MutexLock guard(table.mutex);
        for (int index = 0; index < BlockMap<RemoteClientAdminProcess*>::SLOT_COUNT; ++index)
        {
            auto& slot = table.map.SlotAt(index);
            if (slot.block != BlockMap<RemoteClientAdminProcess*>::FREE_BLOCK && slot.value == this)
                table.map.Remove(slot.block);
        }
    }
    MutexLock guard(lock);
    clients.clear();
}

RemoteClientAdminProcess* RemoteClientAdminProcess::instanceOfCurrentBlock()
{
    Instances& table = instances();
    MutexLock guard(table.mutex);
    return table.map.Contains(block()) ? table.map.Get(block()) : nullptr;
}

void RemoteClientAdminProcess::sigHandler(SigBase* signal)
{
    {
        MutexLock guard(lock);
        if (handleSignal(signal))
            return;
    }
    handleSystemSignal(signal);
}

bool RemoteClientAdminProcess::handleSignal(SigBase* signal)
{
    TRACE_FLOW(remoteClientAdminScope);
    if (auto* command = signalCast<TotabSignal>(signal))
        handleCommand(command);
    else if (auto* list = signalCast<ListSignal>(signal))
        handleList(list);
    else if (signalCast<RegisterNotReadyBitSig>(signal) != nullptr || signalCast<RegisterStartFilterSig>(signal) != nullptr)
        registerPrivateBit(signal);
    else if (signalCast<RegisterForRemoteServiceSig>(signal) != nullptr)
        handleRegistration(signal);
    else if (closing && (signalCast<ConnectSig>(signal) != nullptr || signalCast<DisconnectSig>(signal) != nullptr ||
                         signalCast<ServiceInfoSig>(signal) != nullptr ||
                         signalCast<ServiceAvailableSig>(signal) != nullptr ||
                         signalCast<RemoteWrapperSig>(signal) != nullptr || signalCast<RemoteSig>(signal) != nullptr))
        signal->free();
    else if (auto* answer = signalCast<ConnectSig>(signal))
    {
        TRACE_STREAM(remoteClientAdminScope, 1, "RemoteClientAdminProcess::sigHandler( ConnectSig * )");
        auto client = clients.find(answer->serviceName);
        if (client == clients.end())
            PANIC(("RemoteClientAdminProcess::sigHandler( ConnectSig * ): no client???? for " + answer->serviceName).c_str());
        else
            client->second->replyConnectionToServer(answer->moduleId, answer->rsid);
        checkReadyState();
        signal->free();
    }
    else if (auto* closed = signalCast<DisconnectSig>(signal))
    {
        TRACE_STREAM(remoteClientAdminScope, 1, "RemoteClientAdminProcess::sigHandler( DisconnectSig * )");
        bool held = false;
        for (auto& [name, client] : clients)
        {
            if (!client->infoDisconnectFromServer(closed->rsid))
                continue;
            held = true;
            if (!client->isAutoMode())
                sendChangeEvent(*client);
            break;
        }
        // The server side may close a connection that the block has just removed itself.
        if (!held)
            TRACE_STREAM(remoteClientAdminScope, 1,
                         "RemoteClientAdminProcess::sigHandler( DisconnectSig * ): no client holds RSId 0x"
                             << std::hex << closed->rsid);
        checkReadyState();
        signal->free();
    }
    else if (auto* info = signalCast<ServiceInfoSig>(signal))
    {
        TRACE_STREAM(remoteClientAdminScope, 1, "RemoteClientAdminProcess::sigHandler( ServiceInfoSig * )");
        for (auto& [name, client] : clients)
            if (client->updateRemoteServersList(*info))
                sendChangeEvent(*client);
        checkReadyState();
        signal->free();
    }
    else if (signalCast<ServiceAvailableSig>(signal) != nullptr)
    {
        TRACE_STREAM(remoteClientAdminScope, 1, "RemoteClientAdminProcess::sigHandler( ServiceAvailableSig * ) ");
        for (auto& [name, client] : clients)
            client->checkForMyServer();
        checkReadyState();
        signal->free();
    }
    else if (signalCast<RemoteWrapperSig>(signal) != nullptr || signalCast<RemoteSig>(signal) != nullptr)
    {
        auto* remote = static_cast<RemoteSig*>(signal);
        TRACE_STREAM(remoteClientAdminScope, 1, "RemoteClientAdminProcess::sigHandler( RemoteSig * ) ");
        for (auto& [name, client] : clients)
            if (client->forwardRemoteMessage(remote))
                return true;
        TRACE_STREAM(remoteClientAdminScope, 1, "RemoteClientAdminProcess::sigHandler( RemoteSig * ): no Client found ... ");
        signal->free();
    }
    else
        return false;
    return true;
}

void RemoteClientAdminProcess::handleRegistration(SigBase* signal)
{
    auto* registration = static_cast<RegisterForRemoteServiceSig*>(signal);
    if (!closing)
    {
        SigConsumer* consumer = registration->getReplyConsumer();
        const uint32_t clientObject = consumer != nullptr ? consumer->getHandle() : 0;
        for (auto next = registration->takeNextService(); !next.name.empty(); next = registration->takeNextService())
        {
            if (clients.count(next.name) != 0)
                continue;
            const auto& values = next.registration;
            clients.emplace(next.name, std::make_unique<RemoteClient>(
                                           clientObject, next.name, values.changeEvent, values.useNVRam,
                                           static_cast<uint32_t>(values.maxServers), registration->getSender(),
                                           remoteHandlerPid, values.autoConnectAllowed));
            TRACE_STREAM(remoteClientAdminScope, 1,
                         "RemoteClientAdminProcess::sigHandler( RegisterForRemoteServiceSig * ): "
                             << next.name << " (clientPID 0x" << std::hex << static_cast<uint32_t>(registration->getSender())
                             << ")");
            auto* user = new RegUserSig();
            user->addService(next.name, true, false);
            OSUtil::Send(user, remoteHandlerPid);
        }
    }
    signal->free();
}

void RemoteClientAdminProcess::handleCommand(TotabSignal* command)
{
    if (closing)
    {
        OSUtil::Send(command, parserPid);
        return;
    }
    int32_t code = 0;
    if (command->getSender() == parserPid)
    {
        TRACE_STREAM(remoteClientAdminScope, 1, "RemoteClientAdminProcess::sigHandler( TotabSignal * ) " << command->getInstruction());
        const int32_t token = command->getToken();
        if (token == TOKEN_SETUP || token == TOKEN_LIBRARY_SETUP)
        {
            code = requestNewConnection(command);
            if (code == 0)
                return;
        }
        else if (token == TOKEN_TEARDOWN || token == TOKEN_LIBRARY_TEARDOWN)
            code = tearDownService(command);
        else
            code = REPLY_UNKNOWN_TOKEN;
    }
    else
    {
        code = command->getReplyCode();
        TRACE_STREAM(remoteClientAdminScope, 1, "RemoteClientAdminProcess::sigHandler( TotabSignal * ): back from Client " << code);
        if (code == 0)
            code = setupNewClient(command);
    }
    command->setAck(code == 0 ? 1 : 0);
    command->setReplyCode(code);
    OSUtil::Send(command, parserPid);
}

int32_t RemoteClientAdminProcess::requestNewConnection(TotabSignal* command)
{
    TRACE_FLOW(remoteClientAdminScope);
    const std::string service = command->getStr(0, 0);
    const std::string server = command->getStr(1, 0);
    int32_t code = RemoteClient::REPLY_BAD_SERVER;
    bool found = false;
    for (auto& [name, client] : clients)
    {
        if (!RemoteClient::sameName(name, service))
            continue;
        found = true;
        code = client->requestNewConnection(command);
        // The command is on its way to that client: no second client may take it.
        if (code == 0)
            break;
    }
    std::ostringstream outcome;
    switch (code)
    {
    case 0:
        outcome << "client found for service ";
        break;
    case RemoteClient::REPLY_BAD_SERVER:
        if (found)
            outcome << "wrong syntax for server >>" << server << "<< for service ";
        else
            outcome << "NO client registered for service ";
        break;
    case RemoteClient::REPLY_NO_PLACE:
        outcome << "no more clients possible for service ";
        break;
    case RemoteClient::REPLY_IN_USE:
        outcome << "client already connected to server " << server << " for service ";
        break;
    default:
        PANIC(("RemoteClientAdminProcess::requestNewConnection(): replyCode " + std::to_string(code)).c_str());
        break;
    }
    TRACE_STREAM(remoteClientAdminScope, 1, "RemoteClientAdminProcess::requestNewConnection(): " << outcome.str() << service);
    return code;
}

int32_t RemoteClientAdminProcess::setupNewClient(TotabSignal* command)
{
    TRACE_FLOW(remoteClientAdminScope);
    const std::string service = command->getStr(0, 0);
    const std::string server = command->getStr(1, 0);
    const int32_t index = command->hasArg(2) ? command->getInt(2, 0) : 1;
    // The approval comes from the client that took the request: its handler object is the answer's
    // reply consumer. Two clients whose names differ only in case are told apart by it.
    const SigConsumer* approver = command->getReplyConsumer();
    RemoteClient* chosen = nullptr;
    for (auto& [name, client] : clients)
    {
        if (!RemoteClient::sameName(name, service))
            continue;
        if (chosen == nullptr || (approver != nullptr && client->getClientObject() == approver->getHandle()))
            chosen = client.get();
        if (approver != nullptr && chosen->getClientObject() == approver->getHandle())
            break;
    }
    if (chosen == nullptr)
    {
        PANIC(("RemoteClientAdminProcess::setupNewClient(): " + service + " not found!").c_str());
        return 0;
    }
    const int32_t code = chosen->setupNewClient(server, index);
    sendChangeEvent(*chosen);
    checkReadyState();
    return code;
}

int32_t RemoteClientAdminProcess::tearDownService(TotabSignal* command)
{
    TRACE_FLOW(remoteClientAdminScope);
    if (!command->hasArg(0))
    {
        TRACE_STREAM(remoteClientAdminScope, 1, "RemoteClientAdminProcess::tearDownService(): all services");
        for (auto& [name, client] : clients)
            if (client->disconnectServer(""))
                sendChangeEvent(*client);
    }
    else
    {
        const std::string service = command->getStr(0, 0);
        const std::string server = command->hasArg(1) ? command->getStr(1, 0) : "";
        if (server.empty())
            TRACE_STREAM(remoteClientAdminScope, 1, "RemoteClientAdminProcess::tearDownService(): " << service << " all servers");
        else
            TRACE_STREAM(remoteClientAdminScope, 1, "RemoteClientAdminProcess::tearDownService(): " << service << " " << server);
        for (auto& [name, client] : clients)
            if (RemoteClient::sameName(name, service) && client->disconnectServer(server))
                sendChangeEvent(*client);
    }
    checkReadyState();
    return 0;
}

void RemoteClientAdminProcess::checkReadyState()
{
    bool ready = true;
    for (auto& [name, client] : clients)
    {
        if (!client->isClientReady())
        {
            ready = false;
            break;
        }
    }
    TRACE_STREAM(remoteClientAdminScope, 1, "RemoteClientAdminProcess::checkReadyState(): " << (ready ? "Ready" : "NotReady"));
    EventController::sendTrigger(ready ? TRIGGER_READY : TRIGGER_NOT_READY);
}

void RemoteClientAdminProcess::sendChangeEvent(const RemoteClient& client) const
{
    EventController::sendEvent(EVENT_TYPE, client.getChangeEvent(), 0);
}

void RemoteClientAdminProcess::retrieveInfoFromNVRam()
{
    TRACE_STREAM(remoteClientAdminScope, 1, "RemoteClientAdminProcess::retrieveInfoFromNVRam()");
    for (auto& [name, client] : clients)
        client->retrieveInfoFromNVRam(parserPid);
}

void RemoteClientAdminProcess::DefaultInitHandler(InitSignal* signal)
{
    TRACE_FLOW(remoteClientAdminScope);
    switch (signal->getPhase())
    {
    case 1:
        parserPid = signal->getPid("Parser");
        remoteHandlerPid = signal->getPid("Remote");
        break;
    case 2:
        registerReadyRules(signal->getPid("EventController"));
        registerCommands();
        registerListings();
        break;
    case 3: {
        const int filter[] = {1, static_cast<int>(RegisterForRemoteServiceSig::classId())};
        while (SigBase* registration = OSUtil::Receive(filter, 0))
        {
            MutexLock guard(lock);
            handleRegistration(registration);
        }
        setSignalFilter(0, {});
        break;
    }
    case 6: {
        MutexLock guard(lock);
        retrieveInfoFromNVRam();
        break;
    }
    default:
        break;
    }
    AppProcess::DefaultInitHandler(signal);
}

void RemoteClientAdminProcess::DefaultDeInitHandler(DeInitSignal* signal)
{
    TRACE_FLOW(remoteClientAdminScope);
    {
        MutexLock guard(lock);
        if (signal->getPhase() == 1)
        {
            closing = true;
            for (auto& [name, client] : clients)
                client->setClosing();
        }
        else if (signal->getPhase() == 5)
        {
            for (auto& [name, client] : clients)
                (void)client->disconnectServer("");
        }
    }
    AppProcess::DefaultDeInitHandler(signal);
}

void RemoteClientAdminProcess::dump()
{
    MutexLock guard(lock);
    for (auto& [name, client] : clients)
        TRACE_FORCE_STREAM(client->dumpText());
}
