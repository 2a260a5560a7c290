#include "TimerServer.h"

#include <algorithm>
#include <atomic>
#include <sstream>

#include "ActingAsProcess.h"
#include "Assertion.h"
#include "Clock.h"
#include "InterruptProcess.h"
#include "OSUtil.h"
#include "OSUtilFastSem.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "SigProcessCtrl.h"
#include "StringTokenizer.h"
#include "TimeBaseInterrupt.h"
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

constexpr uint64_t BEAT_NS = uint64_t{TimeBaseInterrupt::PERIOD_MS} * 1000000;
// The join limit of a beat taken when it comes: every registered client ticks.
constexpr uint64_t EVERY_CLIENT = UINT64_MAX;

int timeServerDump(StringTokenizer&)
{
    TimerServer* server = TimerServer::getInstance();
    OSUtil::Send(new TimeServerDebugSig(), server != nullptr ? server->getPid() : -1);
    // The server takes the request with its next beat, which must not wait for the end of a quiet
    // stretch.
    if (server != nullptr)
        server->wakeQuietWaiter(nullptr);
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
    if (!guard.owns_lock() || !server->waitingForBeat || OSUtil::GetFastSemValue(serverPid) > 0)
        return false;
    // The beats of a quiet stretch are taken as they would have been on time, ahead of a signal that
    // came during the stretch: the server takes that with the next beat after them.
    if (!server->isQuiet(server->tickCounter + 1) && OSUtil::HasQueuedSignals(serverPid))
        return false;
    const ActingAsProcess acting(serverPid);
    server->beat();
    return true;
}

uint32_t TimerServer::quietBeats(int32_t serverPid, uint64_t nextDue)
{
    std::lock_guard<std::mutex> instanceGuard(instanceLock);
    TimerServer* server = serverInstance;
    if (server == nullptr || server->pid != serverPid)
        return 0;
    std::unique_lock<std::mutex> guard(server->beatLock, std::try_to_lock);
    return guard.owns_lock() ? server->countQuietBeats(nextDue) : 0;
}

uint32_t TimerServer::countQuietBeats(uint64_t nextDue)
{
    const uint32_t counter = tickCounter;
    {
        // The stretch before ends with the beats taken of it. The caller is woken by a registration or
        // a dump request that comes after this point, so none that the looks below miss goes unseen.
        std::lock_guard<std::mutex> guard(quietLock);
        quiet = {};
        quietWaiter = OSUtil::GetCurrentPid();
        counting = true;
    }
    uint32_t count = 0;
    if (waitingForBeat && !OSUtil::HasQueuedSignals(pid) && OSUtil::GetFastSemValue(pid) <= 0)
    {
        bool active[SERVICE_COUNT];
        for (int index = 0; index < SERVICE_COUNT; ++index)
            active[index] = services[index].hasClients();
        auto anyDue = [&](uint32_t beat) {
            for (int index = 0; index < SERVICE_COUNT; ++index)
            {
                if (active[index] && services[index].isDue(beat))
                    return true;
            }
            return false;
        };
        while (count < QUIET_HORIZON && !anyDue(counter + count + 1))
            ++count;
    }
    std::lock_guard<std::mutex> guard(quietLock);
    counting = false;
    if (count == 0)
        quietWaiter = -1;
    else
        quiet = {counter, count, nextDue};
    return count;
}

void TimerServer::wakeQuietWaiter(const TimerService* joined)
{
    int32_t waiter = -1;
    {
        std::lock_guard<std::mutex> guard(quietLock);
        // While the stretch is being counted, the count may have missed the new client.
        if (joined == nullptr || counting || quiet.ticks(*joined))
            std::swap(waiter, quietWaiter);
    }
    if (waiter != -1)
        InterruptProcess::wakeProcess(waiter);
}

bool TimerServer::isQuiet(uint32_t beat) const
{
    std::lock_guard<std::mutex> guard(quietLock);
    return quiet.holds(beat);
}

uint64_t TimerServer::QuietStretch::dueOf(uint32_t beat) const
{
    return firstDue + uint64_t{beat - from - 1} * BEAT_NS;
}

bool TimerServer::QuietStretch::ticks(const TimerService& service) const
{
    for (uint32_t beat = from + 1; holds(beat); ++beat)
    {
        if (service.isDue(beat))
            return true;
    }
    return false;
}

uint32_t TimerServer::getTickCounter() const
{
    std::lock_guard<std::mutex> guard(quietLock);
    const uint32_t taken = tickCounter.load(std::memory_order_relaxed) - quiet.from;
    const uint64_t now = Clock::MonotonicCounter();
    const uint64_t due = now < quiet.firstDue ? 0 : (now - quiet.firstDue) / BEAT_NS + 1;
    return quiet.from + std::max(taken, static_cast<uint32_t>(std::min<uint64_t>(due, quiet.count)));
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
            const bool dump = signalCast<TimeServerDebugSig>(signal) != nullptr;
            auto* control = signalCast<SigProcessCtrl>(signal);
            if (control != nullptr && control->getCommand() == SigProcessCtrl::COMMAND_KILL)
                running = false;
            // Freed before the dump, so that a kill that ends the process during the dump leaves
            // nothing behind.
            signal->free();
            if (dump)
                dumpState();
        }
        if (!running)
            return;
        beat();
    }
}

void TimerServer::beat()
{
    const uint32_t counter = tickCounter.load(std::memory_order_relaxed) + 1;
    uint64_t joinedBy = EVERY_CLIENT;
    {
        std::lock_guard<std::mutex> guard(quietLock);
        if (quiet.holds(counter))
            joinedBy = quiet.dueOf(counter);
        tickCounter.store(counter, std::memory_order_relaxed);
    }
    for (TimerService& service : services)
    {
        if (!service.isDue(counter))
            continue;
        service.tick(joinedBy);
        // The beats of a quiet stretch check when they are taken: the live count rises only with ticks
        // sent, and those go out with the check that follows them.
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

bool TimerServer::regService(SigConsumer* client, int32_t timeBase, int32_t clientPid, TickAllowance* allowance)
{
    TimerService* service = findService(timeBase);
    if (service == nullptr)
    {
        std::ostringstream text;
        text << "Set timebase to " << timeBase << " ms failed, '" << OSUtil::GetProcessName(clientPid) << "'";
        PANIC(text.str().c_str());
        return false;
    }
    if (!service->addClient(client, clientPid, allowance))
        return false;
    // The client's first tick must not wait for the end of a quiet stretch.
    wakeQuietWaiter(service);
    return true;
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
