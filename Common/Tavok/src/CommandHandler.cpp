#include "CommandHandler.h"

#include <atomic>

#include "AllocCuSig.h"
#include "BlinkSig.h"
#include "CloseCuSig.h"
#include "CommandHandlerTrace.h"
#include "LanSyncSig.h"
#include "ModuleRecord.h"
#include "NetworkSig.h"
#include "OSUtilClock.h"
#include "OSUtilHunt.h"
#include "OSUtilSignal.h"
#include "RedcardSig.h"
#include "RegCuSig.h"
#include "RegSocketSig.h"
#include "ShellSig.h"
#include "SignalHandle.h"
#include "TakenDownSig.h"
#include "TavokEventRegSig.h"
#include "TavokSig.h"
#include "TimeOverSignal.h"
#include "UnregCuSig.h"
#include "UnregSocketSig.h"
#include "VersionInfo.h"

TraceScope& connectionScope()
{
    static TraceScope scope("TavokCmdCon");
    return scope;
}

TraceScope& controlScope()
{
    static TraceScope scope("TavokCmdCtl");
    return scope;
}

TraceScope& descriptorScope()
{
    static TraceScope scope("TavokCmdDsc");
    return scope;
}

TraceScope& networkScope()
{
    static TraceScope scope("TavokCmdNet");
    return scope;
}

TraceScope& openScope()
{
    static TraceScope scope("TavokCmdOpn");
    return scope;
}

TraceScope& registrationScope()
{
    static TraceScope scope("TavokCmdReg");
    return scope;
}

TraceScope& timerScope()
{
    static TraceScope scope("TavokCmdTmr");
    return scope;
}

void traceCuDescResponse(unsigned node, int32_t cid, const std::string& rest)
{
    TRACE_STREAM(descriptorScope(), 1, "TavokCmdDsc, CU_DESC response from node " << node << ", cid " << cid << rest);
}

namespace
{
// The scopes exist before main, so that the trace shell can switch them from the start.
[[maybe_unused]] const bool scopesRegistered = (connectionScope(), controlScope(), descriptorScope(), networkScope(),
                                                openScope(), registrationScope(), timerScope(), true);

std::atomic<CommandHandler::StatusCallback> statusCallback{nullptr};

constexpr int32_t TIME_BASE_MS = 100;
} // namespace

CommandHandler::CommandHandler()
{
    for (std::atomic<int32_t>& pid : transportPids)
        pid = -1;
}

CommandHandler::~CommandHandler()
{
    for (auto& pending : pendingOpens)
        pending.second->free();
}

void CommandHandler::onThreadStart()
{
    RunnableObject::onThreadStart();
    moduleType = VersionInfo::GetType(-1);
    serialNumber = VersionInfo::GetSerialNumber(-1);
    version = "TAVOK B.02.00";
    ownNode = 0;
    pool.setOwnNode(0);
    auto* own = new ModuleRecord(moduleType, serialNumber, 0);
    own->setNode(0);
    registry.addModule(own);
    OSUtil::SetTimeBase(TIME_BASE_MS);
}

void CommandHandler::sigHandler(SigBase* signal)
{
    if (auto* unit = signalCast<TavokSig>(signal))
        handleControlUnit(unit);
    else if (auto* timer = signalCast<TimeOverSignal>(signal))
        handleTimer(timer);
    else if (auto* registered = signalCast<RegSocketSig>(signal))
        socketRegistered(registered);
    else if (auto* unregistered = signalCast<UnregSocketSig>(signal))
        socketUnregistered(unregistered);
    else if (auto* allocation = signalCast<AllocCuSig>(signal))
        handleAllocCuReply(allocation);
    else if (signalCast<CloseCuSig>(signal) != nullptr)
        signal->free();
    else if (auto* redcard = signalCast<RedcardSig>(signal))
        handleRedcard(redcard);
    else if (auto* network = signalCast<NetworkSig>(signal))
        handleNetworkEvent(network);
    else if (auto* kind = signalCast<RegCuSig>(signal))
        registerCu(kind);
    else if (auto* withdrawal = signalCast<UnregCuSig>(signal))
        unregisterCu(withdrawal);
    else if (auto* subscription = signalCast<TavokEventRegSig>(signal))
        subscribeEvents(subscription);
    else if (auto* shell = signalCast<ShellSig>(signal))
        dumpLists(shell);
    else if (auto* takeDown = signalCast<TakenDownSig>(signal))
        handleTakeDown(takeDown);
    else if (signalCast<LanSyncSig>(signal) != nullptr)
        // Everything that the LAN units brought here before it is done; it goes back through the
        // dispatcher, behind what this sent it meanwhile (the sockets of a connection that ended).
        OSUtil::Send(signal, dispatcherPid > 0 ? dispatcherPid : signal->getAddressee());
    else
        signal->free();
}

void CommandHandler::setStatusCallback(StatusCallback callback)
{
    statusCallback = callback;
}

void CommandHandler::reportStatus(const char* tag, const std::string& text) const
{
    const StatusCallback callback = statusCallback.load();
    if (callback == nullptr)
        return;
    char stamp[32];
    OSUtil::FormatTime(stamp, sizeof stamp, "%d.%m.%Y %H:%M:%S");
    callback(tag, std::string(stamp) + "  " + text);
}

void CommandHandler::identifyModule() const
{
    int32_t ledHandler = -1;
    if (OSUtil::Hunt("LEDHandler", 0, &ledHandler, nullptr))
        OSUtil::Send(new BlinkSig(), ledHandler);
}

void CommandHandler::setTransports(int32_t busPid, int32_t lanPid, int32_t rs232Pid, int32_t davPid, int32_t localPid)
{
    transportPids[SOURCE_CAN] = busPid;
    transportPids[SOURCE_LAN] = lanPid;
    transportPids[SOURCE_SER] = rs232Pid;
    transportPids[SOURCE_DAV] = davPid;
    transportPids[SOURCE_LOC] = localPid;
}

int32_t CommandHandler::transportPid(uint8_t source) const
{
    return source < SOURCE_COUNT ? transportPids[source].load() : -1;
}

const char* CommandHandler::sourceName(int32_t source)
{
    static const char* const names[SOURCE_COUNT] = {"CAN", "LAN", "SER", "DAV", "LOC"};
    return source >= 0 && source < SOURCE_COUNT ? names[source] : "INVALID_SOURCE";
}

const char* CommandHandler::nodeTypeName(int32_t type)
{
    static const char* const names[] = {"MASTER", "SLAVE", "CONTROLLER"};
    return type >= 0 && type < 3 ? names[type] : "INVALID_NODE_TYPE";
}

std::string CommandHandler::attributeText(uint16_t attributes)
{
    static const struct
    {
        uint16_t bit;
        const char* name;
    } names[] = {
        {0x20, "analysis_partner"}, {0x2, "com_units"},      {0x200, "good_slave_host"}, {0x400, "hide_node"},
        {0x80, "identity_msg"},     {0x100, "tavok_ident"},  {0x1, "network_manager"},   {0x8, "power_source"},
        {0x40, "real_unique"},      {0x10, "remote_partner"}, {0x4, "slave"},
    };
    std::string text;
    for (const auto& each : names)
    {
        if ((attributes & each.bit) == 0)
            continue;
        if (!text.empty())
            text += "|";
        text += each.name;
    }
    return text;
}
