/*
 * Sends repeated notifications to user processes after a set volume or time. Start and stop
 * signals maintain a table of users by sender pid, each with its notifications by id. A periodic
 * timer runs check(), which integrates the flow to a volume, asks each notification whether it is
 * due and sends a signal to its user. Run start and stop from the RunTimer restart the counting.
 * One instance per block is entered in a shared map, through which the trace function finds it for
 * a dump.
 */
#include "RepetitiveNotificationAdminProcess.h"

#include "Assertion.h"
#include "BlockMap/BlockMap.h"
#include "DeInitSignal.h"
#include "FixedPoint.h"
#include "InitSignal.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "RepetitiveNotificationSignals.h"
#include "RepetitiveNotificationUser.h"
#include "RunTimer.h"
#include "RunTimerNotificationSignal.h"
#include "RunTimerRegisterSignal.h"
#include "StringTokenizer.h"
#include "TimeOverSignal.h"
#include "Trace.h"
#include "TraceFunction.h"

#include <cstdio>

namespace
{
TraceScope notificationScope("RepetitiveNotification");
TraceScope processScope("RepetitiveNotificationAdminProcess");

constexpr uint8_t PRIORITY = 25;
constexpr uint32_t STACK_SIZE = 8000;

// The mutex guards the map and, while it is held, also keeps a registered process from being
// removed, because the destructor needs the same lock.
struct ProcessMap
{
    Mutex mutex;
    BlockMap<RepetitiveNotificationAdminProcess*> processes GUARDED_BY(mutex);
};

// A local static is built on first use, so the map exists no matter which static object or process
// asks for it first.
ProcessMap& processMap()
{
    static ProcessMap map;
    return map;
}

int dumpRepetitiveNotification(StringTokenizer&)
{
    std::string text;
    if (!RepetitiveNotificationAdminProcess::dumpOwnBlock(text))
        text = "RepetitiveNotification: no RepetitiveNotificationAdminProcess in this block";
    TRACE_FORCE_STREAM(text);
    return TraceFunction::SUCCESS;
}

TraceFunction dumpFunction(&dumpRepetitiveNotification, "DumpRepetitiveNotification()");
}  // namespace

// Enters itself under the block that runs the constructor, which is where dumpOwnBlock() looks for
// it. A second instance in the block panics and does not replace the first.
RepetitiveNotificationAdminProcess::RepetitiveNotificationAdminProcess(bool)
    : AppProcess("RepetitiveNotificationAdminProcess", PRIORITY, STACK_SIZE, 1)
{
    ProcessMap& map = processMap();
    MutexLock lock(map.mutex);
    const int32_t block = OSUtil::GetCurrentBlock();
    if (map.processes.Contains(block))
    {
        PANIC("RepetitiveNotificationAdminProcess(): second instance within this block!");
        return;
    }
    map.processes.Insert(block, this);
}

// The process is stopped first, so that no signal is handled while the object goes away. The map
// is then searched for the object rather than the current block, since the destructor may run in
// another block.
RepetitiveNotificationAdminProcess::~RepetitiveNotificationAdminProcess()
{
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
    ProcessMap& map = processMap();
    MutexLock lock(map.mutex);
    for (int index = 0; index < BlockMap<RepetitiveNotificationAdminProcess*>::SLOT_COUNT; ++index)
    {
        if (map.processes.SlotAt(index).value == this)
        {
            map.processes.Remove(map.processes.SlotAt(index).block);
            return;
        }
    }
    PANIC("Block not found");
}

// Calendar time with its fraction, the base for "always" notifications. It can jump when the clock
// is set.
double RepetitiveNotificationAdminProcess::clockTime()
{
    uint32_t subSecond = 0;
    const int64_t seconds = OSUtil::GetTime(&subSecond);
    return FixedPoint(static_cast<int32_t>(seconds), static_cast<int32_t>(subSecond), 3).toDouble();
}

// Seconds since an arbitrary start, for differences only: 1500 ms give 1.5.
double RepetitiveNotificationAdminProcess::monotonicSeconds()
{
    return static_cast<double>(OSUtil::GetMsTicks64()) / 1000.0;
}

void RepetitiveNotificationAdminProcess::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 2)
    {
        const int32_t runTimer = signal->getPid("RunTimer");
        // From these registrations come the start and stop signals that sigHandler() receives.
        OSUtil::Send(new RunTimerRegisterSignal(RunTimerRegisterSignal::KIND_ANALYSIS, true, true), runTimer);
        auto* run = new RunTimerRegisterSignal(RunTimerRegisterSignal::KIND_RUN, true, true);
        run->setNoAcknowledge();
        OSUtil::Send(run, runTimer);
    }
    else if (signal->getPhase() == 6)
    {
        // The starting point is set before the timer runs, so the first check() integrates only
        // the time since this phase.
        lastTickTime = monotonicSeconds();
        volume = 0;
        OSUtil::SetTimeBase(TIME_BASE_MS);
        timer = OSUtil::SetTimer(TIMER_REQUEST_MS, 0, -1, nullptr);
    }
    AppProcess::DefaultInitHandler(signal);
}

void RepetitiveNotificationAdminProcess::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 1 && timer != nullptr)
    {
        OSUtil::KillTimer(timer);
        timer = nullptr;
    }
    AppProcess::DefaultDeInitHandler(signal);
}

void RepetitiveNotificationAdminProcess::sigHandler(SigBase* signal)
{
    // Analysis start and stop do not affect the counting and are only finalized. Run start and
    // stop restart it before they are finalized.
    if (auto* notification = signalCast<RunTimerAnalysisStartSignal>(signal))
        notification->Finalize();
    else if (auto* notification = signalCast<RunTimerAnalysisStopSignal>(signal))
        notification->Finalize();
    else if (auto* start = signalCast<RunTimerRunStartSignal>(signal))
    {
        restartCounting(false);
        start->Finalize();
    }
    else if (auto* stop = signalCast<RunTimerRunStopSignal>(signal))
    {
        restartCounting(true);
        stop->Finalize();
    }
    else if (auto* update = signalCast<RepetitiveNotificationUpdateFlowSignal>(signal))
    {
        // No volume is integrated here: the next check() applies the new flow to the whole
        // interval since the last tick.
        flow = update->getFlow();
        signal->free();
    }
    else if (auto* request = signalCast<RepetitiveNotificationStartSignal>(signal))
        handleStart(request);
    else if (auto* request = signalCast<RepetitiveNotificationStopSignal>(signal))
        handleStop(request);
    else if (signalCast<TimeOverSignal>(signal) != nullptr)
    {
        check();
        signal->free();
    }
    else
        handleSystemSignal(signal);
}

// Sets the volume to 0 and moves all marks to match. At a run start, the time mark of run-only
// notifications becomes 0, the beginning of run time; at a run stop it is the clock time, which
// stays unused until the next start resets it.
void RepetitiveNotificationAdminProcess::restartCounting(bool runStop)
{
    volume = 0;
    // Without this, the next check() would add volume for time before the restart.
    lastTickTime = monotonicSeconds();
    // The lock covers the user table, which dump() also reads from outside the signal handling.
    MutexLock lock(mutex);
    for (auto& [pid, user] : users)
    {
        const double now = clockTime();
        for (auto& [id, notification] : user->getNotifications())
            notification->resetMarks(runStop ? now : 0.0, now);
    }
}

// Adds a notification for the sender and returns the same signal as the answer. A refusal is shown
// by the cleared accepted flag.
void RepetitiveNotificationAdminProcess::handleStart(RepetitiveNotificationStartSignal* signal)
{
    const int32_t pid = signal->getSender();
    MutexLock lock(mutex);
    auto found = users.find(pid);
    if (found == users.end())
        found = users.emplace(pid, std::make_unique<RepetitiveNotificationUser>(pid)).first;
    // With no flow the volume does not grow, so a volume notification is refused.
    if (signal->getMode() == RepetitiveNotificationStartSignal::MODE_VOLUME && flow == 0)
    {
        signal->clearAccepted();
        signal->ReturnToSender();
        return;
    }
    double startVol = signal->getStartVol();
    double startTime = signal->getStartTime();
    if (!signal->getOnlyDuringRun())
        startTime = clockTime();  // an "always" notification counts clock time from now
    else if (RunTimer::isRunTimeActive())
    {
        // During a run, a start value of 0 means "from now". At a volume of 120 with a slice of
        // 50, the first notification is due at 170, not at once. Outside a run the 0 stays, which
        // fits the restart at the next run start.
        if (startVol == 0)
            startVol = volume;
        if (startTime == 0)
            startTime = RunTimer::getRunTimeSec();
    }
    TRACE_PRINTF(processScope, 1, "RepetitiveNotificationStartSignal(): add %d", static_cast<int>(signal->getId()));
    if (found->second->addNotification(signal->getId(), signal->getMode(), signal->getVolSlice(), signal->getTimeSlice(),
                                       signal->getOnlyDuringRun(), signal->getRemoveAfterCheck(), startVol,
                                       startTime) == -1)
        signal->clearAccepted();
    signal->ReturnToSender();
}

// Removes one notification of the sender. An unknown user or id clears the accepted flag, and the
// signal is returned in either case.
void RepetitiveNotificationAdminProcess::handleStop(RepetitiveNotificationStopSignal* signal)
{
    const int32_t pid = signal->getSender();
    MutexLock lock(mutex);
    auto found = users.find(pid);
    if (found == users.end())
    {
        TRACE_PRINTF(processScope, 1, "RepetitiveNotificationStopSignal(): unknown userProcess 0x%08x",
                     static_cast<unsigned>(pid));
        signal->clearAccepted();
    }
    else
    {
        TRACE_PRINTF(processScope, 1, "RepetitiveNotificationStopSignal(): %d", static_cast<int>(signal->getId()));
        const int32_t left = found->second->removeNotification(signal->getId());
        // removeNotification() gives the number left, or -1 for an unknown id. A user with none
        // left is dropped from the table, after which the iterator must not be used.
        if (left == 0)
            users.erase(found);
        else if (left == -1)
        {
            TRACE_PRINTF(processScope, 1, "RepetitiveNotificationStopSignal(): unknown RepNot %d",
                         static_cast<int>(signal->getId()));
            signal->clearAccepted();
        }
    }
    signal->ReturnToSender();
}

void RepetitiveNotificationAdminProcess::check()
{
    // The volume is integrated on the monotonic clock, so that a change of the calendar clock does not
    // make it jump.
    const double nowMonotonic = monotonicSeconds();
    // The flow is per minute, hence the 60: a flow of 300 over 0.5 seconds adds 2.5.
    volume += (nowMonotonic - lastTickTime) * flow / 60.0;
    lastTickTime = nowMonotonic;
    // One set of readings is taken before the loop, so all notifications are judged at the same
    // moment.
    RepetitiveNotification::Now now{};
    now.clockTime = clockTime();
    now.runActive = RunTimer::isRunTimeActive();
    now.runTime = RunTimer::getRunTimeSec();
    now.runVolume = now.runActive ? volume : 0;
    now.volume = volume;
    MutexLock lock(mutex);
    for (auto& [pid, user] : users)
    {
        auto& notifications = user->getNotifications();
        // The iterator is advanced by hand because erase() invalidates the current one and returns
        // the next.
        for (auto each = notifications.begin(); each != notifications.end();)
        {
            RepetitiveNotification& notification = *each->second;
            if (notification.check(now))
            {
                TRACE_PRINTF(notificationScope, 1, "RepetitiveNotification::sendNotification(): %d vol %.3f time %.3f",
                             static_cast<int>(notification.getId()), notification.getLastExecVol(),
                             notification.getLastExecTime());
                // The marks are read after check() has advanced them, so they give the point that
                // was due, while runTime is the actual reading.
                OSUtil::Send(new RepetitiveNotificationSignal(notification.getId(), now.runTime,
                                                              notification.getLastExecTime(),
                                                              notification.getLastExecVol()),
                             pid);
            }
            // Such a notification lasts for a single check and is removed even if it was not due.
            if (notification.getRemoveAfterCheck())
            {
                TRACE_PRINTF(notificationScope, 1, "removeNotification(): %d", static_cast<int>(notification.getId()));
                each = notifications.erase(each);
            }
            else
                ++each;
        }
    }
}

std::string RepetitiveNotificationAdminProcess::dump()
{
    std::string text = "RepetitiveNotification: all users\n";
    MutexLock lock(mutex);
    for (const auto& [pid, user] : users)
    {
        char line[40];
        // The pid goes through uint32_t first, so a negative one prints as eight hex digits even
        // where long has 64 bits.
        std::snprintf(line, sizeof line, "   UserId: 0x%08lx\n", static_cast<unsigned long>(static_cast<uint32_t>(pid)));
        text += line;
        for (const auto& [id, notification] : user->getNotifications())
            text += notification->describe() + "\n";
    }
    return text;
}

// Returns false and leaves the text alone if this block has no process. The map stays locked
// during dump(), so the process cannot be destroyed meanwhile. This fixes the lock order: map
// first, then the process's own mutex.
bool RepetitiveNotificationAdminProcess::dumpOwnBlock(std::string& text)
{
    ProcessMap& map = processMap();
    MutexLock lock(map.mutex);
    const int32_t block = OSUtil::GetCurrentBlock();
    if (!map.processes.Contains(block))
        return false;
    text = map.processes.Get(block)->dump();
    return true;
}
