/*
 * Keeps the time of analysis, run and post run in counts of 10 ms and tells registered processes
 * when each of them starts or stops. Signals enter through sigHandler, which hands them to one
 * handler per kind; commands, events, remote starts and aborts all end in the same start and stop
 * methods, which do nothing if the state is already reached. tick() advances the counters and
 * stops a run or post run whose time is over. Ids and the last stamp go to a non-volatile block
 * whenever they change and are read back during initialization. Static getters find the timer of
 * the calling block through a locked map.
 */
#include "RunTimer.h"

#include "Assertion.h"
#include "BlockMap/BlockMap.h"
#include "DiagBuffer.h"
#include "EventSignal.h"
#include "InitSignal.h"
#include "EventController.h"
#include "MoccaParameters.h"
#include "MoccaProcess.h"
#include "MoccaSignals.h"
#include "Mutex.h"
#include "NvBlockStore.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "RunTimerNotificationSignal.h"
#include "RunTimerRegisterSignal.h"
#include "RunTimerRequestSignals.h"
#include "StumblingGoalSig.h"
#include "SyncSignal.h"
#include "TotabSignal.h"
#include "Trace.h"

#include <atomic>

namespace
{
TraceScope runTimerScope("RunTimer");

constexpr uint32_t STACK_SIZE = 8000;
// One count is 10 ms and 0.01 minute is 600 ms, hence 60 counts; a whole minute is 6000 counts.
// The conversions below rely on this together with MS_PER_COUNT.
constexpr int32_t COUNTS_PER_HUNDREDTH_MINUTE = 60;
constexpr uint32_t MS_PER_COUNT = 10;
// Highest stamp nextStamp() reaches before it starts again at 1. It leaves out 0, which in
// currentStamp means that no stamp is set.
constexpr uint16_t LAST_STAMP = 4094;
constexpr int32_t LAST_ID = 2147483647;
constexpr const char* STAMP_BLOCK = "AnaStamps";
// Room for exactly the four 32-bit words that saveStamps() writes; another saved value needs a
// larger block.
constexpr uint32_t STAMP_BLOCK_SIZE = 16;

// Internal events of the event controller.
constexpr int32_t EVENT_STOP_RUN = 10;
constexpr int32_t EVENT_START_POST_RUN = 11;
constexpr int32_t EVENT_ENABLE_REMOTE_START = 43;

// Triggers.
constexpr int32_t TRIGGER_RUN_STARTED = 29;
constexpr int32_t TRIGGER_RUN_STOPPED = 30;
constexpr int32_t TRIGGER_POST_RUN_STARTED = 31;
constexpr int32_t TRIGGER_POST_RUN_ENDED = 32;
constexpr int32_t TRIGGER_REMOTE_START_REFUSED = 33;

// Host events and errors.
constexpr int32_t EVENT_ANALYSIS = 10000;
constexpr int32_t EVENT_HEAD_START = 10200;
constexpr int32_t ERROR_STAMP_CONFLICT = 11001;

// Commands.
enum Token : int32_t
{
    TOKEN_RUNL = 10900,
    TOKEN_STPT = 10906,
    TOKEN_ACT_STPT = 10908,
    TOKEN_POST = 10909,
    TOKEN_ACT_POST = 10911,
    TOKEN_ACT_ATIM = 10915,
    TOKEN_RUN = 10916,
    TOKEN_RPST = 10917,
    TOKEN_STPP = 10918,
    TOKEN_STPR = 10919,
    TOKEN_HSTT = 10922,
    TOKEN_ACT_HSTT = 10923,
    TOKEN_WHSD = 10924,
    TOKEN_HSTT_QUERY = 10925,
    TOKEN_IRID = 10944,
    TOKEN_ASMP = 10951,
    TOKEN_ASMP_QUERY = 10952,
    TOKEN_ANID = 10953,
    TOKEN_ANID_QUERY = 10954,
    TOKEN_BTID = 10955,
    TOKEN_BTID_QUERY = 10956,
    TOKEN_RUID = 10957,
    TOKEN_RUID_QUERY = 10958,
    TOKEN_STMBLK = 10961,
};
// Reply when RUNL or RUN comes from the wrong kind of sender or while no analysis is active.
constexpr int32_t REPLY_REFUSED = 502;
constexpr int32_t REPLY_UNKNOWN_TOKEN = 799;

// The run timers of the blocks; the accessors of other threads read them under the lock.
struct RunTimerMap
{
    Mutex mutex;
    BlockMap<RunTimer*> timers GUARDED_BY(mutex);
};

// The map is a function-local static, so it is constructed on first use, whichever thread or
// static initializer comes first.
RunTimerMap& runTimers()
{
    static RunTimerMap map;
    return map;
}

// Reads a value of the calling block's run timer under the map's lock; fallback without one.
template <class T, class Read>
T readOwnTimer(T fallback, Read read)
{
    // The lock is held until read() has returned. The destructor takes the same lock to remove its
    // entry, so the timer cannot disappear during the read.
    RunTimerMap& map = runTimers();
    MutexLock lock(map.mutex);
    const int32_t block = OSUtil::GetCurrentBlock();
    if (!map.timers.Contains(block))
        return fallback;
    return read(*map.timers.Get(block));
}

// Gives the signal away: after this call the handler must not touch it any more, which is why
// callers return directly.
void answer(TotabSignal* signal, int32_t code)
{
    signal->setReplyCode(code);
    signal->setAck(1);
    signal->ReturnToSender();
}

void answerMinutes(TotabSignal* signal, const FixedPoint& minutes)
{
    signal->setFixedPoint(minutes, 0, 0);
    answer(signal, 0);
}

void answerInt(TotabSignal* signal, int32_t value)
{
    signal->setInt(value, 0, 0);
    answer(signal, 0);
}
// Installed once before main; read by the run timers of every block.
std::atomic<RunTimer::HeadStartSink> headStartSink{nullptr};
// Null means that no stamps are installed; startRun() then skips its measuring.
std::atomic<const RunTimer::RunStartStamps*> runStartStamps{nullptr};
}  // namespace

RunTimer::RunTimer(bool /*moduleLike*/) : AppTInt("RunTimer", PERIOD_MS, STACK_SIZE, 0)
{
    RunTimerMap& map = runTimers();
    MutexLock lock(map.mutex);
    const int32_t block = OSUtil::GetCurrentBlock();
    // One timer per block is the rule, because the static getters identify a timer by nothing but
    // the block of their caller.
    if (map.timers.Contains(block))
    {
        PANIC("RunTimer(): second instance within this block!");
        return;
    }
    map.timers.Insert(block, this);
}

RunTimer::~RunTimer()
{
    // The thread ends before the members go.
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
    // A head start waiter or goal that was never completed is still owned here and has to be
    // released.
    if (headStartWaiter != nullptr)
        headStartWaiter->free();
    if (goal != nullptr)
        goal->free();
    RunTimerMap& map = runTimers();
    MutexLock lock(map.mutex);
    // Searches for the object itself instead of asking for the current block, so the entry is
    // found whichever block the destroying thread belongs to.
    for (int index = 0; index < BlockMap<RunTimer*>::SLOT_COUNT; ++index)
    {
        if (map.timers.SlotAt(index).value == this)
        {
            map.timers.Remove(map.timers.SlotAt(index).block);
            return;
        }
    }
    PANIC("Block not found");
}

uint32_t RunTimer::getRunTimeMs()
{
    // A block without a run timer reads 0, the same as a timer without an active run, because
    // stopRun() resets the count.
    return readOwnTimer<uint32_t>(0, [](const RunTimer& timer) { return timer.runTime * MS_PER_COUNT; });
}

double RunTimer::getRunTimeSec()
{
    const uint32_t ms = getRunTimeMs();
    // Splits into whole seconds and thousandths: 12345 ms becomes 12 and 345, thus 12.345.
    return FixedPoint(static_cast<int32_t>(ms / 1000), static_cast<int32_t>(ms % 1000), 3).toDouble();
}

// Reports the analysis, not the run: it stays true between the runs of one analysis.
// isRunTimeActive() is the one that follows the run.
bool RunTimer::isRunActive()
{
    return readOwnTimer(false, [](const RunTimer& timer) { return timer.analysisActive.load(); });
}

bool RunTimer::isRunTimeActive()
{
    return readOwnTimer(false, [](const RunTimer& timer) { return timer.runActive.load(); });
}

int32_t RunTimer::minutesToCounts(const FixedPoint& minutes)
{
    // The raw value counts hundredths of a minute: 1.50 minutes is 150, which gives 9000 counts.
    return minutes.getRawAt(2) * COUNTS_PER_HUNDREDTH_MINUTE;
}

FixedPoint RunTimer::countsToMinutes(uint32_t counts)
{
    // Adding half a hundredth rounds to the nearest one. 6029 counts become 6059 and give 1.00
    // minutes, 6030 become 6060 and give 1.01.
    const uint32_t rounded = counts + COUNTS_PER_HUNDREDTH_MINUTE / 2;
    return FixedPoint(static_cast<int32_t>(rounded / 6000), static_cast<int32_t>((rounded / 60) % 100), 2);
}

FixedPoint RunTimer::signedCountsToMinutes(int32_t counts)
{
    // Widened to 64 bits before the negation, because the smallest 32-bit number has no positive
    // counterpart in 32 bits.
    const int64_t magnitude = counts < 0 ? -static_cast<int64_t>(counts) : counts;
    const int64_t rounded = magnitude + COUNTS_PER_HUNDREDTH_MINUTE / 2;
    const int32_t sign = counts < 0 ? -1 : 1;
    // Both parts carry the sign, since a whole part of 0 cannot show it. For -90 counts the
    // magnitude 90 rounds to 2 hundredths, and the parts 0 and -2 give -0.02.
    return FixedPoint(sign * static_cast<int32_t>(rounded / 6000), sign * static_cast<int32_t>((rounded / 60) % 100), 2);
}

uint16_t RunTimer::nextStamp(uint16_t stamp)
{
    // 4093 is followed by 4094 and 4094 by 1, so the result is never 0.
    return stamp >= LAST_STAMP ? 1 : static_cast<uint16_t>(stamp + 1);
}

// Compared before the addition: a controller may set an id to LAST_ID itself, whose successor is no
// 32-bit number.
int32_t RunTimer::advanceId(int32_t id)
{
    // 2147483645 is followed by 2147483646 and that by 1. A negative id also restarts at 1, and 0
    // leads to 1 in the normal way.
    return id >= LAST_ID - 1 || id < 0 ? 1 : id + 1;
}

void RunTimer::SetHeadStartSink(HeadStartSink sink)
{
    headStartSink.store(sink);
}

void RunTimer::SetRunStartStamps(const RunStartStamps* stamps)
{
    runStartStamps.store(stamps);
}

// Each branch passes the signal on to a handler that frees it, sends it back or keeps it, so
// nothing may use it after the dispatch. Kinds not known here go to the base class.
void RunTimer::sigHandler(SigBase* signal)
{
    if (auto* event = signalCast<EventSignal>(signal))
        handleEvent(event);
    else if (auto* create = signalCast<CreateAnalysisStampSignal>(signal))
        handleCreateStamp(create);
    else if (auto* set = signalCast<SetAnalysisStampSignal>(signal))
        handleSetStamp(set);
    else if (signalCast<ClearAnalysisStampSignal>(signal) != nullptr)
    {
        // Only the current stamp is dropped. lastStamp stays, so the next createStamp() continues
        // the sequence instead of repeating a number.
        currentStamp = 0;
        publishNextStamp();
        // Its sender waits until the next stamp is published.
        signal->ReturnToSender();
    }
    else if (auto* remote = signalCast<RemoteStartSignal>(signal))
        handleRemoteStart(remote);
    else if (auto* clock = signalCast<ClockASPSignal>(signal))
        handleClock(clock);
    else if (auto* abort = signalCast<MoccaAbortSignal>(signal))
        handleAbort(abort);
    else if (auto* registration = signalCast<RunTimerRegisterSignal>(signal))
        handleRegistration(registration);
    else if (auto* totab = signalCast<TotabSignal>(signal))
        handleCommand(totab);
    else if (auto* acknowledge = signalCast<RunTimerRunStartSignal>(signal))
        handleAcknowledge(acknowledge);
    else if (signalCast<RunTimerStopTimeSignal>(signal) != nullptr)
    {
        stopTimeListeners.push_back(signal->getSender());
        signal->free();
    }
    else if (auto* stopRun = signalCast<RunTimerStopRunSignal>(signal))
        handleStopRun(stopRun);
    else if (auto* newGoal = signalCast<StumblingGoalSig>(signal))
        handleGoal(newGoal);
    else
        AppTInt::sigHandler(signal);
}

// The phases build on each other: the block is allocated in phase 3 and read in phase 5, and
// readStamps() does nothing unless the allocation succeeded. Until phase 2 the diaries do not
// exist, so their users test for null. The base class gets the signal in every phase.
void RunTimer::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 1:
        eventControllerPid = signal->getPid("EventController");
        rawDataManagerPid = signal->getPid("RawDataManagerProcess", true);
        handshakePid = signal->getPid("MoccaMessageHandler");
        MoccaParameters::registerOwnParameters(*signal, "RunTimer");
        break;
    case 2:
        runDiary = std::make_unique<DiagBuffer>("RUN", "%d,%d,%2d,%2d");
        runDiary->enter("%s", "start time,end time,start mode,end mode");
        timerDiary = std::make_unique<DiagBuffer>("MOCT", "%1d,%s,%1d");
        timerDiary->enter("%s", "start/stop,timer,mode");
        break;
    case 3:
        if (NvBlockStore* store = NvBlockStore::installed())
            stampsAllocated = store->allocate(STAMP_BLOCK, STAMP_BLOCK_SIZE, NvBlockStore::PERIODIC);
        break;
    case 5:
        readStamps();
        publishNextStamp();
        headStartTime = 0;
        headStartCounter = 0;
        break;
    default:
        break;
    }
    AppTInt::DefaultInitHandler(signal);
}

// Adds at most one count per call. The rest of the accumulated time is carried over, so a period
// that does not divide 10 ms evenly does not lose time.
void RunTimer::tick()
{
    tickAccumulator += PERIOD_MS;
    if (tickAccumulator < MS_PER_COUNT)
        return;
    tickAccumulator -= MS_PER_COUNT;
    if (analysisActive)
        ++analysisTime;
    if (runActive)
    {
        ++runTime;
        // The counter is tested before it is incremented. With a head start of 60 counts the first
        // tick of the run sees -60 and sends the event, and the 61st sees 0 and releases the
        // waiter.
        if (headStartTime != 0)
        {
            if (headStartCounter == -headStartTime)
                EventController::sendEvent('V', EVENT_HEAD_START, headStartTime);
            if (headStartCounter == 0)
                completeHeadStartWaiter();
        }
        // Counts on even without a head start, since its value can be queried and decides whether
        // a new waiter has to wait.
        ++headStartCounter;
        returnReachedGoal();
        // A stop time of 0 means none. The comparison is strict: with a stop time of 6000 counts
        // the run ends on the tick that brings it to 6001.
        if (stopTime != 0 && runTime > stopTime)
        {
            if (ignoreStopTime)
            {
                // The flag limits the diary to one entry, although this branch is reached on every
                // further count. handleStopRun() also reads it to make up for the skipped stop.
                if (!stopTimePassedWhileIgnored)
                    timerDiaryEntry(1, "IGN", 0);
                stopTimePassedWhileIgnored = true;
            }
            else
            {
                stopTimePassedWhileIgnored = false;
                stopRun(1, "runtimer stop run by stopTime");
            }
        }
    }
    if (postRunActive)
    {
        // Tested before the decrement: 60 remaining counts are used up by 60 ticks, and the 61st
        // ends the post run.
        if (postRemaining == 0)
            stopPostRun(1, false);
        else
            --postRemaining;
    }
}

void RunTimer::handleEvent(EventSignal* signal)
{
    switch (signal->getEventId())
    {
    case EVENT_STOP_RUN:
        stopRun(0, "runtimer StopRun by iev");
        break;
    case EVENT_START_POST_RUN:
        startPostRun(0);
        break;
    case EVENT_ENABLE_REMOTE_START:
        // handleRemoteStart() refuses any remote start while this flag is not set.
        remoteStartEnabled = true;
        break;
    default:
        break;
    }
    signal->free();
}

void RunTimer::handleRegistration(RunTimerRegisterSignal* signal)
{
    switch (signal->getKind())
    {
    case RunTimerRegisterSignal::KIND_ANALYSIS:
        signal->enterSender(analysisStartList, analysisStopList);
        break;
    case RunTimerRegisterSignal::KIND_RUN:
        // Processes that want to acknowledge the start go to a list of their own, because
        // startRun() serves them first and tracks their answers. The stop list is shared by both
        // kinds.
        signal->enterSender(signal->getAcknowledge() ? runStartAckList : runStartList, runStopList);
        break;
    case RunTimerRegisterSignal::KIND_POST_RUN:
        signal->enterSender(postRunStartList, postRunStopList);
        break;
    default:
        PANIC("RunTimer-RunTimerRegisterSignal: wrong process");
        break;
    }
    signal->free();
}

void RunTimer::handleClock(ClockASPSignal* signal)
{
    if (signal->getKind() == ClockASPSignal::KIND_ANALYSIS)
    {
        if (signal->isStart())
            startAnalysis();
        else
            stopAnalysis();
    }
    else if (signal->getKind() == ClockASPSignal::KIND_POST_RUN)
    {
        // Mode 1 makes startPostRun() send a trigger; the event and the RPST command start it with
        // mode 0 and without one.
        if (signal->isStart())
            startPostRun(1);
        else
            stopPostRun(0, false);
    }
    signal->free();
}

void RunTimer::handleAbort(MoccaAbortSignal* signal)
{
    aborted = signal->isAborting();
    if (aborted)
    {
        // Set before stopRun(), which writes the end mode into the run diary.
        endMode = 1;
        stopRun(0, "runtimer stop run by abort");
        // Needs its own call, since neither stopRun() nor stopAnalysis() ends a post run.
        stopPostRun(0, false);
        stopAnalysis();
    }
    startMode = 1;
    signal->free();
}

void RunTimer::handleRemoteStart(RemoteStartSignal* signal)
{
    // Refused during a run, after an abort, or before remote start was enabled. The refusal is
    // reported by a trigger, not by an answer to the sender.
    if (runActive || aborted || !remoteStartEnabled)
    {
        signal->free();
        EventController::sendTrigger(TRIGGER_REMOTE_START_REFUSED);
        return;
    }
    // Has to be decided before startRun(), which ends the post run. The signal is not sent back to
    // the handshake process if it came from there.
    if ((postRunActive && analysisActive) || signal->getSender() == handshakePid)
        signal->free();
    else
        signal->Send(handshakePid);
    // The stamp comes first and the analysis before the run, so that the run's start signals
    // already carry the new analysis id.
    createStamp();
    startAnalysis();
    startRun(1, "runtimer start run by remoteSig");
}

void RunTimer::handleCreateStamp(CreateAnalysisStampSignal* signal)
{
    // Keeps a stamp that is already current, so repeated requests during one analysis get the same
    // number.
    createStamp();
    signal->setAnswer(currentStamp, static_cast<uint32_t>(OSUtil::GetTime()));
    signal->ReturnToSender();
}

void RunTimer::handleSetStamp(SetAnalysisStampSignal* signal)
{
    const uint16_t stamp = signal->getStamp();
    // The first stamp wins. A different one is not taken over later; it only leads to an error,
    // and not even that for a quiet signal.
    if (currentStamp == 0)
        setStamp(stamp);
    else if (stamp != currentStamp && !signal->isQuiet())
        EventController::sendError(ERROR_STAMP_CONFLICT, stamp);
    signal->ReturnToSender();
}

void RunTimer::handleStopRun(RunTimerStopRunSignal* signal)
{
    switch (signal->getRequest())
    {
    case RunTimerStopRunSignal::IGNORE_STOP_TIME:
        ignoreStopTime = true;
        break;
    case RunTimerStopRunSignal::OBEY_STOP_TIME:
        ignoreStopTime = false;
        // The stop time ran out while it was ignored, so the run is stopped now.
        if (stopTimePassedWhileIgnored)
        {
            stopTimePassedWhileIgnored = false;
            stopRun(0, "runtimer stop run by stopTime");
        }
        break;
    default:
        timerDiaryEntry(1, "SIG", 0);
        stopRun(0, "runtimer stop run by stopSig");
        break;
    }
    signal->free();
}

void RunTimer::handleAcknowledge(RunTimerRunStartSignal* signal)
{
    // Only answers to the current run count. One from an earlier run has another run id, and
    // erase() returns 0 for a process that is not pending, so the trace appears once, with the
    // last answer.
    if (signal->getRunId() == runId && pendingAcknowledges.erase(signal->getSender()) > 0 &&
        pendingAcknowledges.empty())
        TRACE_PRINTF(runTimerScope, 2, "RunTimer: every run-start acknowledge is in");
    signal->free();
}

void RunTimer::forwardToEventController(TotabSignal* signal)
{
    // The event controller sends the command back here; handleCommand() recognizes it by its
    // sender and returns it to the process that asked.
    tokenSenders.forward(signal, eventControllerPid);
}

void RunTimer::handleReturnedCommand(TotabSignal* signal)
{
    signal->setAck(1);
    // Nobody may wait for it: an answer without its forwarded command.
    const int token = static_cast<int>(signal->getToken());
    if (!tokenSenders.returnToSender(signal))
        TRACE_PRINTF(runTimerScope, 1, "RunTimer: returned command %d without a waiting sender deleted", token);
}

void RunTimer::completeHeadStartWaiter()
{
    if (headStartWaiter == nullptr)
        return;
    // The member is cleared before the sync signal is sent, so that it is neither completed twice
    // nor freed by the destructor after it was given away.
    SyncSignal* sync = headStartWaiter;
    headStartWaiter = nullptr;
    sync->Send(GetPid());
}

void RunTimer::handleCommand(TotabSignal* signal)
{
    // The pid is 0 until initialization phase 1, and a sender must not match it by accident.
    if (eventControllerPid != 0 && signal->getSender() == eventControllerPid)
    {
        handleReturnedCommand(signal);
        return;
    }
    const int32_t token = signal->getToken();
    const bool runCommand = token == TOKEN_RUNL || token == TOKEN_RUN || token == TOKEN_RPST ||
                            token == TOKEN_STPP || token == TOKEN_STPR;
    // During an abort the run commands are answered with success but have no effect, so their
    // senders do not hang.
    if (aborted && runCommand)
    {
        answer(signal, 0);
        return;
    }
    switch (token)
    {
    case TOKEN_RUNL:
        if (!signal->isFromCommandUnit() || !analysisActive)
        {
            answer(signal, REPLY_REFUSED);
            return;
        }
        // startRun() would ignore a second start anyway; the test protects startMode, which must
        // keep describing how the active run began.
        if (!runActive)
        {
            startMode = 0;
            startRun(1, "runtimer start run by TokenL");
        }
        answer(signal, 0);
        return;
    case TOKEN_RUN:
        if (signal->isFromCommandUnit() || !signal->isFromAnalysis() || !analysisActive)
        {
            answer(signal, REPLY_REFUSED);
            return;
        }
        // The answer comes from the event controller, so there is no answer() here. The command is
        // forwarded even if a run is already active.
        forwardToEventController(signal);
        if (!runActive)
        {
            startMode = 0;
            startRun(0, "runtimer start run by Token");
        }
        return;
    case TOKEN_RPST:
        forwardToEventController(signal);
        startPostRun(0);
        return;
    case TOKEN_STPP:
        stopPostRun(0, false);
        answer(signal, 0);
        return;
    case TOKEN_STPR:
        stopRun(0, "runtimer stop run by STPR");
        answer(signal, 0);
        return;
    case TOKEN_STPT:
        stopTime = static_cast<uint32_t>(minutesToCounts(signal->getFixedPoint(0, 0)));
        for (int32_t pid : stopTimeListeners)
            OSUtil::Send(new RunTimerStopTimeSignal(stopTime), pid);
        answer(signal, 0);
        return;
    case TOKEN_ACT_STPT:
        answerMinutes(signal, countsToMinutes(runTime));
        return;
    case TOKEN_POST:
        postTime = static_cast<uint32_t>(minutesToCounts(signal->getFixedPoint(0, 0)));
        // A running post run starts over with the full new time; what has already elapsed is not
        // subtracted.
        if (postRunActive)
            postRemaining = postTime;
        answer(signal, 0);
        return;
    case TOKEN_ACT_POST:
        answerMinutes(signal, countsToMinutes(postRemaining));
        return;
    case TOKEN_ACT_ATIM:
        answerMinutes(signal, countsToMinutes(analysisTime));
        return;
    case TOKEN_HSTT:
        headStartTime = minutesToCounts(signal->getFixedPoint(0, 0));
        if (HeadStartSink sink = headStartSink.load(); sink != nullptr && rawDataManagerPid > 0)
            sink(rawDataManagerPid, signal->getFixedPoint(0, 0));
        // Within a run the counter goes on undisturbed and the new head start is loaded into it at
        // the next start or stop.
        if (!runActive)
            headStartCounter = -headStartTime;
        answer(signal, 0);
        return;
    case TOKEN_ACT_HSTT:
    {
        // Truncates toward zero, unlike the rounding conversions, and both parts keep the sign:
        // -9000 counts give -150, thus the parts -1 and -50 for -1.50 minutes.
        const int32_t v = headStartCounter / COUNTS_PER_HUNDREDTH_MINUTE;
        answerMinutes(signal, FixedPoint(v / 100, v % 100, 2));
        return;
    }
    case TOKEN_WHSD:
        // A waiter from before is completed first, so that no list hangs on a forgotten sync.
        completeHeadStartWaiter();
        // A command unit gets its answer without waiting. Other senders may attach a sync signal,
        // which is kept until the counter reaches 0 or the run stops.
        if (!signal->isFromCommandUnit())
        {
            headStartWaiter = signal->takeSyncSignalIfAny();
            // Without a head start, or with the counter past 0, there is nothing to wait for.
            if (headStartTime == 0 || headStartCounter >= 0)
                completeHeadStartWaiter();
        }
        answer(signal, 0);
        return;
    case TOKEN_HSTT_QUERY:
        answerMinutes(signal, signedCountsToMinutes(headStartTime));
        return;
    case TOKEN_IRID:
        answer(signal, 0);
        return;
    case TOKEN_ASMP:
        // Cut to 16 bits. The value counts as used, so the next created stamp is its successor.
        lastStamp = static_cast<uint16_t>(signal->getInt(0, 0));
        saveStamps();
        publishNextStamp();
        answer(signal, 0);
        return;
    case TOKEN_ASMP_QUERY:
        answerInt(signal, lastStamp);
        return;
    case TOKEN_ANID:
        // The id is the last one used: after setting 41 the next analysis gets 42. Batch and run
        // ids are stored the same way.
        analysisId = signal->getInt(0, 0);
        saveStamps();
        answer(signal, 0);
        return;
    case TOKEN_ANID_QUERY:
        answerInt(signal, analysisId);
        return;
    case TOKEN_BTID:
        batchId = signal->getInt(0, 0);
        saveStamps();
        answer(signal, 0);
        return;
    case TOKEN_BTID_QUERY:
        answerInt(signal, batchId);
        return;
    case TOKEN_RUID:
        runId = signal->getInt(0, 0);
        saveStamps();
        answer(signal, 0);
        return;
    case TOKEN_RUID_QUERY:
        answerInt(signal, runId);
        return;
    case TOKEN_STMBLK:
        // Without a held goal the withdrawal value, in the same unsigned minutes form.
        answerMinutes(signal, countsToMinutes(goal != nullptr ? goal->getTime() : INFINITE));
        return;
    default:
        answer(signal, REPLY_UNKNOWN_TOKEN);
        return;
    }
}

template <class T, class... Extra>
T* RunTimer::makeNotification(bool runKind, Extra... extra) const
{
    // Ids and counters are taken as they are at this moment, so callers advance them first.
    // Analysis signals carry 0 as run id and run counter; extra arguments go to the end of the
    // constructor call.
    uint32_t subSecond = 0;
    const int64_t seconds = OSUtil::GetTime(&subSecond);
    return new T(static_cast<int32_t>(seconds), static_cast<int32_t>(subSecond), batchId, batchCounter, analysisId,
                 analysisCounter, runKind ? runId : 0, runKind ? runCounter : 0, extra...);
}

template <class T>
void RunTimer::notify(const std::vector<int32_t>& pids, bool runKind)
{
    // Every receiver gets a signal of its own, because each one disposes of what it receives.
    for (int32_t pid : pids)
        OSUtil::Send(makeNotification<T>(runKind), pid);
}

void RunTimer::startAnalysis()
{
    if (analysisActive)
        return;
    timerDiaryEntry(1, "ANA", 0);
    ++analysesStarted;
    analysisActive = true;
    analysisStartMs = OSUtil::GetMsTicks();
    analysisCounter = advanceId(analysisCounter);
    analysisId = advanceId(analysisId);
    // Saved before anybody is told, so that an id known to other processes is already in the
    // block.
    saveStamps();
    // Read once, so that all receivers get the same start ticks however long the sending takes.
    const uint64_t ticks = OSUtil::GetMsTicks64();
    for (int32_t pid : analysisStartList)
    {
        auto* start = makeNotification<RunTimerAnalysisStartSignal>(false);
        start->setStartTicks(ticks);
        OSUtil::Send(start, pid);
    }
    (void)EventSignal::sendEvent('V', EVENT_ANALYSIS, analysisId, 0, 1, false);
    ignoreStopTime = false;
    stopTimePassedWhileIgnored = false;
}

void RunTimer::stopAnalysis()
{
    if (!analysisActive)
        return;
    // The run ends first, so its stop signals go out before those of the analysis. Without an
    // active run the call has no effect.
    stopRun(0, "runtimer stop run by stopAna");
    ignoreStopTime = false;
    stopTimePassedWhileIgnored = false;
    analysisEndMs = OSUtil::GetMsTicks();
    timerDiaryEntry(0, "ANA", 0);
    analysisActive = false;
    analysisTime = 0;
    notify<RunTimerAnalysisStopSignal>(analysisStopList, false);
    (void)EventSignal::sendEvent('V', EVENT_ANALYSIS, 0, 0, 3, false);
}

void RunTimer::startRun(int32_t mode, const char* reason)
{
    if (runActive)
        return;
    // Loaded once, so that both marks and the rebase of this start use the same object.
    const RunStartStamps* stamps = runStartStamps.load();
    if (stamps != nullptr)
        stamps->recordStop(0);
    logReason(reason);
    // Quiet: the listeners hear of the stop, but no trigger for an ended post run is sent.
    stopPostRun(0, true);
    timerDiaryEntry(1, "RUN", mode);
    if (mode == 1)
        EventController::sendTrigger(TRIGGER_RUN_STARTED);
    runActive = true;
    runCounter = advanceId(runCounter);
    runId = advanceId(runId);
    saveStamps();
    runStartMs = OSUtil::GetMsTicks();
    const uint64_t ticks = OSUtil::GetMsTicks64();
    runStartTime = OSUtil::GetTime();
    // Presumes a normal end; handleAbort() overwrites it before it stops the run.
    endMode = 0;
    const auto sendStart = [&](int32_t pid, bool acknowledge) {
        auto* start = makeNotification<RunTimerRunStartSignal>(true, acknowledge);
        start->setStartTicks(ticks);
        OSUtil::Send(start, pid);
    };
    for (int32_t pid : runStartAckList)
    {
        sendStart(pid, true);
        pendingAcknowledges.insert(pid);
    }
    for (int32_t pid : runStartList)
        sendStart(pid, false);
    if (stamps != nullptr)
    {
        stamps->recordStop(1);
        stamps->rebase();
    }
    // The count toward 0 begins anew with each run: a head start of 0.50 minutes starts it at
    // -3000.
    headStartCounter = -headStartTime;
    // runTime is still 0 here, so a held goal of 0 goes back right at the start instead of waiting
    // for the first tick.
    returnReachedGoal();
}

void RunTimer::stopRun(int32_t mode, const char* reason)
{
    if (!runActive)
        return;
    logReason(reason);
    timerDiaryEntry(0, "RUN", mode);
    // The state changes before the stop signals go out, so a receiver that asks the static getters
    // already sees the run ended and its time at 0.
    runActive = false;
    runTime = 0;
    // A goal of this run is not reached any more; the next run's goal comes after the stop.
    if (goal != nullptr)
        goal->free();
    goal = nullptr;
    runStopMs = OSUtil::GetMsTicks();
    EventController::sendTrigger(TRIGGER_RUN_STOPPED);
    runStopTime = OSUtil::GetTime();
    notify<RunTimerRunStopSignal>(runStopList, true);
    if (runDiary)
        runDiary->enter(nullptr, static_cast<int>(runStartTime), static_cast<int>(runStopTime), static_cast<int>(startMode),
                        static_cast<int>(endMode));
    // Back to the default only after the diary entry. RUNL and RUN set 0 before they start a run,
    // so 1 marks a run started in another way.
    startMode = 1;
    // Late acknowledgements then find nothing to erase in handleAcknowledge().
    pendingAcknowledges.clear();
    // A list waiting for the head start goes on: the counter does not reach 0 in this run any more.
    completeHeadStartWaiter();
    headStartCounter = -headStartTime;
}

void RunTimer::handleGoal(StumblingGoalSig* signal)
{
    // At most one goal is held; a new one replaces it, and an infinite one only withdraws it.
    if (goal != nullptr)
        goal->free();
    goal = nullptr;
    if (signal->isInfinite())
    {
        signal->free();
        return;
    }
    // A goal below the count is passed already and goes back at once.
    if (signal->getTime() < runTime)
    {
        signal->ReturnToSender();
        return;
    }
    // Held even without an active run, waiting for the next start. In an active run a goal equal
    // to the count goes back immediately.
    goal = signal;
    if (runActive)
        returnReachedGoal();
}

void RunTimer::returnReachedGoal()
{
    // Reached means equal or above: a goal of 500 goes back on the count that makes runTime 500.
    if (goal == nullptr || !runActive || runTime < goal->getTime())
        return;
    StumblingGoalSig* reached = goal;
    goal = nullptr;
    reached->ReturnToSender();
}

void RunTimer::startPostRun(int32_t mode)
{
    if (postRunActive)
        return;
    timerDiaryEntry(1, "PST", mode);
    if (mode == 1)
        EventController::sendTrigger(TRIGGER_POST_RUN_STARTED);
    postRemaining = postTime;
    postRunActive = true;
    for (int32_t pid : postRunStartList)
        OSUtil::Send(makeNotification<RunTimerPostRunStartSignal>(true, postTime / 100.0), pid);
    // A post time of 0 still produces a complete pair of start and stop signals, without waiting
    // for a tick.
    if (postRemaining == 0)
        stopPostRun(0, false);
}

void RunTimer::stopPostRun(int32_t mode, bool quiet)
{
    if (!postRunActive)
        return;
    timerDiaryEntry(0, "PST", mode);
    postRunActive = false;
    postRemaining = 0;
    if (!quiet)
        EventController::sendTrigger(TRIGGER_POST_RUN_ENDED);
    notify<RunTimerPostRunStopSignal>(postRunStopList, true);
}

void RunTimer::createStamp()
{
    // Does nothing while a stamp is current, so a stamp handed in from outside is not replaced.
    if (currentStamp == 0)
        setStamp(nextStamp(lastStamp));
}

void RunTimer::setStamp(uint16_t stamp)
{
    lastStamp = stamp;
    currentStamp = stamp;
    // Publishes the stamp itself, since the analysis now uses it, whereas publishNextStamp()
    // announces the successor of the last one.
    MoccaProcess::setNextAnalysisStamp(stamp);
    saveStamps();
}

void RunTimer::publishNextStamp()
{
    MoccaProcess::setNextAnalysisStamp(nextStamp(lastStamp));
}

void RunTimer::saveStamps()
{
    NvBlockStore* store = NvBlockStore::installed();
    if (store == nullptr || !stampsAllocated)
        return;
    // The order of the words is the layout of the block and has to match readStamps(). The
    // counters are not part of it.
    const uint32_t words[4] = {static_cast<uint32_t>(batchId), static_cast<uint32_t>(analysisId),
                               static_cast<uint32_t>(runId), lastStamp};
    (void)store->write(STAMP_BLOCK, words, sizeof words);
}

void RunTimer::readStamps()
{
    NvBlockStore* store = NvBlockStore::installed();
    uint32_t words[4] = {};
    // If there is no store or the read fails, the members keep the values they had.
    if (store == nullptr || !stampsAllocated || !store->read(STAMP_BLOCK, words, sizeof words))
        return;
    batchId = static_cast<int32_t>(words[0]);
    analysisId = static_cast<int32_t>(words[1]);
    runId = static_cast<int32_t>(words[2]);
    lastStamp = static_cast<uint16_t>(words[3]);
}

void RunTimer::timerDiaryEntry(int32_t startStop, const char* timer, int32_t mode)
{
    if (timerDiary)
        timerDiary->enter(nullptr, static_cast<int>(startStop), timer, static_cast<int>(mode));
}

void RunTimer::logReason(const char* reason)
{
    // The reason is passed as an argument, not as the format, so a percent sign in it would be
    // harmless.
    TRACE_PRINTF(runTimerScope, 1, "%s", reason);
}
