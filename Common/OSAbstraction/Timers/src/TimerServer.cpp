#include "TimerServer.h"

#include <atomic>
#include <sstream>

#include "ActingAsProcess.h"
#include "Assertion.h"
#include "OSUtil.h"
#include "OSUtilFastSem.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "SigProcessCtrl.h"
#include "StringTokenizer.h"
#include "TimeServerDebugSig.h"
#include "Trace.h"
#include "TraceFunction.h"
#include "TraceOS.h"

namespace
{
std::atomic<TimerServer*> serverInstance{nullptr};
// Keeps the instance alive while a beat runs in place: the destructor clears the instance under it.
std::mutex instanceLock;

// The fastest time base: after its ticks the live ticks are checked.
constexpr uint32_t FASTEST_PERIOD = 20;

int timeServerDump(StringTokenizer&)
{
    TimerServer* server = TimerServer::getInstance();
    OSUtil::Send(new TimeServerDebugSig(), server != nullptr ? server->getPid() : -1);
    return TraceFunction::SUCCESS;
}

TraceFunction timeServerDumpFunction(&timeServerDump, "TimeServerDump()");
}  // namespace

TimerServer::TimerServer(const char* name, int priority, uint32_t stackSize)
    : services{{20, 1}, {100, 3}, {200, 4}, {500, 0}, {1000, 1}}, pid(-1), tickCounter(0)
{
    pid = OSUtil::CreateProcess(this, name, stackSize, priority, 0, 0);
    OSUtil::SetFastSem(0, pid);
    serverInstance = this;
}

TimerServer::~TimerServer()
{
    {
        std::lock_guard<std::mutex> guard(instanceLock);
        serverInstance = nullptr;
    }
    (void)OSUtil::KillProcess(pid);  // another process, no time limit: never false
    pid = -1;
}

TimerServer* TimerServer::getInstance()
{
    return serverInstance;
}

void TimerServer::onThreadStart() {}

void TimerServer::onThreadEnd() {}

void TimerServer::start()
{
    OSUtil::StartProcess(pid);
}

bool TimerServer::beatInPlace(int32_t serverPid)
{
    // A thread outside the process model could not become itself again after acting as the server.
    if (OSUtil::GetCurrentPid() == -1)
        return false;
    std::lock_guard<std::mutex> instanceGuard(instanceLock);
    TimerServer* server = serverInstance;
    if (server == nullptr || server->pid != serverPid)
        return false;
    std::unique_lock<std::mutex> guard(server->beatLock, std::try_to_lock);
    if (!guard.owns_lock() || !server->waitingForBeat || OSUtil::HasQueuedSignals(serverPid) ||
        OSUtil::GetFastSemValue(serverPid) > 0)
        return false;
    const ActingAsProcess acting(serverPid);
    server->beat();
    return true;
}

void TimerServer::run()
{
    bool running = true;
    for (;;)
    {
        {
            std::lock_guard<std::mutex> guard(beatLock);
            waitingForBeat = true;
        }
        OSUtil::WaitFastSem(1, &running);
        // A beat taken in place ends before the server goes on.
        std::lock_guard<std::mutex> guard(beatLock);
        waitingForBeat = false;
        // At most one queued signal per beat.
        if (SigBase* signal = OSUtil::Receive(nullptr, OSUtil::RECEIVE_NO_WAIT))
        {
            if (signalCast<TimeServerDebugSig>(signal) != nullptr)
            {
                dumpState();
            }
            else if (auto* control = signalCast<SigProcessCtrl>(signal))
            {
                if (control->getCommand() == SigProcessCtrl::COMMAND_KILL)
                    running = false;
            }
            signal->free();
        }
        if (!running)
            return;
        beat();
    }
}

void TimerServer::beat()
{
    const uint32_t counter = tickCounter.load(std::memory_order_relaxed) + 1;
    tickCounter.store(counter, std::memory_order_relaxed);
    for (TimerService& service : services)
    {
        if (!service.isDue(counter))
            continue;
        service.tick();
        if (service.getPeriod() == FASTEST_PERIOD)
            TraceOS::CheckTickSignals();
    }
}

TimerService* TimerServer::findService(int32_t timeBase)
{
    for (TimerService& service : services)
    {
        if (static_cast<int32_t>(service.getPeriod()) == timeBase)
            return &service;
    }
    return nullptr;
}

bool TimerServer::regService(SigConsumer* client, int32_t timeBase, int32_t clientPid)
{
    TimerService* service = findService(timeBase);
    if (service == nullptr)
    {
        std::ostringstream text;
        text << "Set timebase to " << timeBase << " ms failed, '" << OSUtil::GetProcessName(clientPid) << "'";
        PANIC(text.str().c_str());
        return false;
    }
    return service->addClient(client, clientPid);
}

int TimerServer::deregService(SigConsumer* client, int32_t timeBase)
{
    TRACE_STREAM(TimerService::traceScope(), 1,
                 "TMRS: deregService tb=" << timeBase << ", service=0x" << std::hex
                                          << reinterpret_cast<uintptr_t>(client));
    TimerService* service = findService(timeBase);
    if (service == nullptr)
    {
        TRACE_STREAM(TimerService::traceScope(), 1,
                     "TMRS: Unknown timebase=" << timeBase << ", service=0x" << std::hex
                                               << reinterpret_cast<uintptr_t>(client));
        return 0;
    }
    return service->removeClient(client);
}

void TimerServer::dumpState()
{
    TRACE_FORCE_STREAM(toString());
}

std::string TimerServer::toString()
{
    std::string text = "TimerServer State\n";
    for (TimerService& service : services)
        text += service.toString();
    return text;
}
