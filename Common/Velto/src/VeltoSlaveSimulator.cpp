#include "VeltoSlaveSimulator.h"

#include <map>
#include <memory>
#include <mutex>

#include "NmtMessages.h"
#include "NmtRegSig.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "OSUtilHunt.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "SignalHandle.h"
#include "SignalType.h"
#include "StringTokenizer.h"
#include "TimeOverSignal.h"
#include "Trace.h"
#include "TraceForced.h"
#include "TraceFunction.h"
#include "TraceScope.h"
#include "VeltoMessage.h"
#include "VeltoRouterChangeSig.h"
#include "VeltoRouterDataSig.h"
#include "VersionInfo.h"

TYPED_OBJECT_DEFINE(VeltoSlaveSimulatorSignal, SigBase, SignalType::KIND_SIGNAL, "VeltoSlaveSimulatorSignal")

VeltoSlaveSimulatorSignal::VeltoSlaveSimulatorSignal() = default;

VeltoSlaveSimulatorSignal::~VeltoSlaveSimulatorSignal() = default;

namespace
{
TraceScope simulatorScope("VeltoSlaveSimulator");

constexpr uint32_t SLAVE_TO_HOST_CHANNEL = 5;

struct Running
{
    std::unique_ptr<VeltoSlaveSimulator> simulator;
    int32_t pid;
};

std::mutex& mapLock()
{
    static std::mutex lock;
    return lock;
}

std::map<uint32_t, Running>& simulators()
{
    static std::map<uint32_t, Running> map;
    return map;
}

// The shell commands: one quoted id text.
int RunSlaveCommand(StringTokenizer& arguments, void (*action)(const std::string&), const char* missingText)
{
    std::string id;
    if (!arguments.NextQuoted(id))
    {
        TRACE_FORCE_STREAM(missingText);
        return TraceFunction::SUCCESS;
    }
    action(id);
    return TraceFunction::SUCCESS;
}

int StartSlaveCommand(StringTokenizer& arguments)
{
    return RunSlaveCommand(arguments, &VeltoStartSlave, "VeltoStartSlave: no ID string");
}

int StopSlaveCommand(StringTokenizer& arguments)
{
    return RunSlaveCommand(arguments, &VeltoStopSlave, "VeltoStopSlave: no ID string");
}

TraceFunction startSlaveFunction(&StartSlaveCommand, "VeltoRouterStartSlave()");
TraceFunction stopSlaveFunction(&StopSlaveCommand, "VeltoRouterStopSlave()");

void Stop(Running& running)
{
    if (running.pid != -1)
        (void)OSUtil::KillProcess(running.pid);  // another process, no time limit: never false
    running.simulator.reset();
}
} // namespace

VeltoSlaveSimulator::VeltoSlaveSimulator(const std::string& idText, uint32_t uniqueId)
    : uniqueId(uniqueId), idText(idText)
{
}

VeltoSlaveSimulator::~VeltoSlaveSimulator() = default;

void VeltoSlaveSimulator::onThreadStart()
{
    RunnableObject::onThreadStart();
    ownPid = OSUtil::GetCurrentPid();
    OSUtil::SetTimeBase(static_cast<int32_t>(TICK_MS));
    timer = OSUtil::SetTimer(TICK_MS, 0, -1, nullptr);
    if (!OSUtil::Hunt("VeltoRouterProcess", 0, &routerPid, nullptr))
        TRACE_STREAM(simulatorScope, 1, "VeltoSlaveSimulator: no router");
    toRouter(new NmtRegSig(NmtRegSig::SLAVE_REGISTER, VELTO_NO_NODE, 0, "", "", 0));
}

void VeltoSlaveSimulator::onThreadEnd()
{
    OSUtil::KillTimer(timer);
    timer = nullptr;
    if (state == 2)
        toRouter(new NmtRegSig(NmtRegSig::SLAVE_DISCONNECT, static_cast<uint32_t>(nodeNumber), 0, "", "", 0));
    toRouter(new NmtRegSig(NmtRegSig::SLAVE_DEREGISTER, VELTO_NO_NODE, 0, "", "", 0));
    RunnableObject::onThreadEnd();
}

void VeltoSlaveSimulator::toRouter(SigBase* signal) const
{
    OSUtil::Send(signal, routerPid);
}

void VeltoSlaveSimulator::sendIdentitySegment(uint8_t segment)
{
    const size_t length = idText.size() & 0xFF;
    const size_t at = 3u * segment;
    const std::string characters = at < length ? idText.substr(at, std::min<size_t>(3, length - at)) : "";
    toRouter(new IdentityStringAnswerSig(uniqueId, segment, characters));
}

void VeltoSlaveSimulator::onTick()
{
    if (networkOpen == 0)
        return;
    if (state == 0)
    {
        sendIdentitySegment(0);
        return;
    }
    // A host that answered the relation but never shares a number (a relation query that was a copy of
    // another's, a host that has gone) loses the slave as a silent one does: it announces itself again.
    if (state == 1)
    {
        if (--hostLife <= 0)
            state = 0;
        return;
    }
    if (--clientSilence <= 0)
    {
        const uint32_t node = static_cast<uint32_t>(nodeNumber);
        toRouter(new VeltoRouterDataSig(SLAVE_TO_HOST_CHANNEL, node, node, nullptr, 0));
        clientSilence = CLIENT_SILENCE;
    }
    if (--hostLife <= 0)
    {
        toRouter(new NmtRegSig(NmtRegSig::SLAVE_DISCONNECT, static_cast<uint32_t>(nodeNumber), 0, "", "", 0));
        state = 0;
        nodeNumber = VELTO_NO_NODE;
    }
}

void VeltoSlaveSimulator::onData(VeltoRouterDataSig* data)
{
    SignalHandle<VeltoRouterDataSig> held(data);
    TRACE_STREAM(simulatorScope, 2, "VeltoSlaveSimulator: got RouterDataSig");
    const int32_t sender = data->getSender();
    if (sender == routerPid)
    {
        hostLife = HOST_LIFE;
        if (data->GetLength() == 0)
            return;
        if (data->GetLength() == 1)
        {
            // A peer's malformed transfer: dropped rather than ending the program.
            TRACE_STREAM(simulatorScope, 1, "VeltoSlaveSimulator: unexpected length");
            return;
        }
        if (clientPid != -1)
            OSUtil::Send(held.release(), clientPid);
        return;
    }
    if (sender == clientPid)
    {
        clientSilence = CLIENT_SILENCE;
        if (data->GetLength() < 2)
        {
            TRACE_STREAM(simulatorScope, 1, "VeltoSlaveSimulator: unexpected length");
            return;
        }
        data->SetChannel(SLAVE_TO_HOST_CHANNEL);
        data->SetNode(static_cast<uint32_t>(nodeNumber));
        data->SetDestination(static_cast<uint32_t>(nodeNumber));
        toRouter(held.release());
        return;
    }
    TRACE_STREAM(simulatorScope, 1, "VeltoSlaveSimulator: unexpected sender");
}

void VeltoSlaveSimulator::sigHandler(SigBase* signal)
{
    if (signalCast<TimeOverSignal>(signal) != nullptr)
        onTick();
    else if (auto* isq = signalCast<IdentityStringQuerySig>(signal))
    {
        if (isq->GetUniqueId() == uniqueId)
        {
            TRACE_STREAM(simulatorScope, 1,
                         "VeltoSlaveSimulator: answering identity string query, seg # " << static_cast<int>(isq->GetIndex()));
            sendIdentitySegment(isq->GetIndex());
        }
    }
    else if (auto* rbq = signalCast<RelationBuildingQuerySig>(signal))
    {
        if (rbq->GetUniqueId() == uniqueId && state == 0)
        {
            TRACE_STREAM(simulatorScope, 1, "VeltoSlaveSimulator: answering relation building query");
            toRouter(new RelationBuildingAnswerSig(uniqueId, rbq->GetValue()));
            state = 1;
            hostLife = HOST_LIFE;
        }
    }
    else if (auto* nsq = signalCast<NumberSharingQuerySig>(signal))
    {
        if (nsq->GetUniqueId() == uniqueId)
        {
            TRACE_STREAM(simulatorScope, 1, "VeltoSlaveSimulator: answering number sharing query");
            toRouter(new NumberSharingAnswerSig(uniqueId, nsq->GetValue()));
            nodeNumber = nsq->GetValue();
            state = 2;
            toRouter(new NmtRegSig(NmtRegSig::SLAVE_CONNECT, static_cast<uint32_t>(nodeNumber), 0, "", "", 0));
        }
    }
    else if (auto* data = signalCast<VeltoRouterDataSig>(signal))
    {
        onData(data);
        return;
    }
    else if (auto* change = signalCast<VeltoRouterChangeSig>(signal))
    {
        if (change->GetKind() == VeltoRouterChangeSig::NETWORK_OPEN)
        {
            TRACE_STREAM(simulatorScope, 1, "VeltoSlaveSimulator: NETWORK_OPEN");
            networkOpen = 1;
        }
        else if (change->GetKind() == VeltoRouterChangeSig::NETWORK_CLOSED)
        {
            TRACE_STREAM(simulatorScope, 1, "VeltoSlaveSimulator: NETWORK_CLOSED");
            if (networkOpen != 0)
            {
                networkOpen = 0;
                state = 0;
                nodeNumber = VELTO_NO_NODE;
            }
        }
    }
    else if (signalCast<VeltoSlaveSimulatorSignal>(signal) != nullptr)
        clientPid = signal->getSender();
    else
    {
        RunnableObject::sigHandler(signal);
        return;
    }
    signal->free();
}

uint32_t VeltoUniqueIdFromText(const std::string& idText)
{
    const size_t first = idText.find(':');
    const size_t last = idText.rfind(':');
    const std::string type = idText.substr(0, first);
    std::string serial;
    if (first != std::string::npos)
        serial = first == last ? idText.substr(first + 1) : idText.substr(first + 1, last - first - 1);
    return VersionInfo::MakeUniqueId(type, serial);
}

void VeltoStartSlave(const std::string& idText)
{
    const uint32_t uniqueId = VeltoUniqueIdFromText(idText);
    std::lock_guard<std::mutex> guard(mapLock());
    if (simulators().count(uniqueId) != 0)
        return;
    Running running{std::make_unique<VeltoSlaveSimulator>(idText, uniqueId), -1};
    const std::string name = "VeltoSlaveSimulator_" + std::to_string(uniqueId);
    running.pid = OSUtil::CreateProcess(running.simulator.get(), name.c_str(), 8192, 18, 0, 0);
    OSUtil::StartProcess(running.pid);
    simulators().emplace(uniqueId, std::move(running));
}

void VeltoStopSlave(const std::string& idText)
{
    Running running;
    {
        std::lock_guard<std::mutex> guard(mapLock());
        auto found = simulators().find(VeltoUniqueIdFromText(idText));
        if (found == simulators().end())
            return;
        running = std::move(found->second);
        simulators().erase(found);
    }
    Stop(running);
}

void VeltoStopAllSlaves()
{
    std::map<uint32_t, Running> all;
    {
        std::lock_guard<std::mutex> guard(mapLock());
        all.swap(simulators());
    }
    for (auto& entry : all)
        Stop(entry.second);
}

int32_t VeltoFindSlaveSimulator(uint32_t uniqueId)
{
    std::lock_guard<std::mutex> guard(mapLock());
    auto found = simulators().find(uniqueId);
    return found == simulators().end() ? -1 : found->second.pid;
}
