/*
 * Runs one process that answers Totab commands, drives five countdowns from a 100 ms timer and
 * keeps operating-time statistics. Signals enter through sigHandler, which picks the handler by
 * type; commands and events start or cancel countdowns, and tick() turns their expiry into
 * triggers or errors for the EventController. Every tenth tick also advances the statistics, which
 * are written to the installed NvBlockStore when a block was allocated there. The init phases
 * build on each other: the diary and the store block must exist before phase 6 restarts the
 * statistics and starts the timer.
 */
#include "MoccaProcess.h"

#include "AbortSignal.h"
#include "Assertion.h"
#include "Cosy.h"
#include "CounterUtil.h"
#include "DeInitSignal.h"
#include "DiagBuffer.h"
#include "EventSignal.h"
#include "InitSignal.h"
#include "MoccaBlockValues.h"
#include "MoccaCommandTable.h"
#include "MoccaParameters.h"
#include "EventController.h"
#include "NvBlockStore.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "Parser.h"
#include "RunTimer.h"
#include "RunTimerRegisterSignal.h"
#include "RunTimerRequestSignals.h"
#include "TimeOverSignal.h"
#include "TotabSignal.h"
#include "Trace.h"

#include <charconv>
#include <string>

namespace
{
TraceScope moccaScope("MoccaProcess");

constexpr uint8_t PRIORITY = 25;
constexpr uint32_t STACK_SIZE = 8000;
constexpr int32_t TIME_BASE_MS = 100;
constexpr uint32_t TICK_MS = 100;
// Must match TICK_MS: 10 ticks of 100 ms make the one second by which updateStatistics() advances
// its counters.
constexpr uint32_t TICKS_PER_SECOND = 10;
constexpr const char* STATISTICS_BLOCK = "DaForProSta";
// The sequencer's selector of the main list, which "MAIN" points at a list.
constexpr const char* MAIN_LIST_SELECTOR = "-2";

// Tokens that handleCommand() switches on. A token without a case there is answered with
// REPLY_UNKNOWN_TOKEN.
enum Token : int32_t
{
    TOKEN_ACT_DFPS = 10901,
    TOKEN_DFPS_RSET = 10902,
    TOKEN_TRIG = 10905,
    TOKEN_TOUT = 10912,
    TOKEN_ACT_TOUT = 10914,
    TOKEN_ABRT = 10920,
    TOKEN_STOP = 10921,
    TOKEN_RSET = 10929,
    TOKEN_MAIN = 10945,
    TOKEN_ACT_MAIN = 10947,
    TOKEN_ATON = 10948,
    TOKEN_ATON_QUERY = 10949,
    TOKEN_ACT_ATON = 10950,
};
constexpr int32_t REPLY_REFUSED = 502;
constexpr int32_t REPLY_UNKNOWN_TOKEN = 799;

// Internal events.
constexpr int32_t EVENT_STOP_TIMEOUT = 18;
constexpr int32_t EVENT_START_TIMEOUT = 19;
constexpr int32_t EVENT_START_WATCHDOG = 20;
constexpr int32_t EVENT_CANCEL_WATCHDOG = 21;
constexpr int32_t EVENT_START_RESET_DELAY = 22;

// Triggers, errors and host events.
constexpr int32_t TRIGGER_SWITCH_ON = 276;
constexpr int32_t TRIGGER_ABORT_END_DELAY = 24;
constexpr int32_t TRIGGER_RESET_DELAY = 38;
constexpr int32_t ERROR_TIMEOUT = 62;
constexpr int32_t ERROR_WATCHDOG = 11002;
constexpr int32_t EVENT_ROUTED_COMMAND = 160;

// Completes a command in place and hands the signal back, so the caller must not touch it
// afterwards. Results have to be set before this call.
void answer(TotabSignal* signal, int32_t code)
{
    signal->setReplyCode(code);
    signal->setAck(1);
    signal->ReturnToSender();
}

// Whole seconds only, in 64 bits so that differences between two times can be taken without
// overflow.
int64_t calendarNow()
{
    return OSUtil::GetTime();
}
}  // namespace

// Returns true exactly once per start: the tick that would use up the rest cancels the countdown
// instead of subtracting, so remaining cannot wrap below zero. A rest equal to COUNTS_PER_TICK
// therefore expires on this tick, not on the next one.
bool MoccaProcess::Countdown::tick()
{
    if (!running)
        return false;
    if (remaining > COUNTS_PER_TICK)
    {
        remaining -= COUNTS_PER_TICK;
        return false;
    }
    cancel();
    return true;
}

MoccaProcess::MoccaProcess(bool, RunTimerState* runTimer)
    : AppProcess("MoccaProcess", PRIORITY, STACK_SIZE, 1), runTimer(runTimer)
{
    MoccaBlockValues::insert();
}

MoccaProcess::~MoccaProcess()
{
    // The block is looked up while the process still exists, because its pid is needed for that.
    // If the lookup gives a negative value, the caller's block is used, so that the values
    // inserted by the constructor are still removed.
    const int32_t block = OSUtil::GetBlockOfPid(GetPid());
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
    MoccaBlockValues::remove(block >= 0 ? block : OSUtil::GetCurrentBlock());
}

// Each branch hands over responsibility for the signal: a command is answered or forwarded, an
// event or registration is freed by its handler, and a tick is freed here. Whatever matches no
// type goes to the base class.
void MoccaProcess::sigHandler(SigBase* signal)
{
    if (auto* command = signalCast<TotabSignal>(signal))
        handleCommand(command);
    else if (signalCast<TimeOverSignal>(signal) != nullptr)
    {
        tick();
        signal->free();
    }
    else if (auto* event = signalCast<EventSignal>(signal))
        handleEvent(event);
    else if (auto* registration = signalCast<RunTimerRegisterSignal>(signal))
        handleRegistration(registration);
    else
        handleSystemSignal(signal);
}

void MoccaProcess::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 1:
        // Needed before the first routed command, since routeThroughEventController() both
        // forwards to this pid and recognises answers by it.
        eventControllerPid = signal->getPid("EventController");
        MoccaParameters::registerOwnParameters(*signal, "MoccaProcess");
        break;
    case 2:
        Parser::registerSyntaxList(MoccaCommandTable::rowCount(), MoccaCommandTable::rows());
        // Without a RunTimer no statistics are counted, so no diary is created either;
        // updateStatistics() tests for both.
        if (runTimer != nullptr)
        {
            statisticsDiary = std::make_unique<DiagBuffer>("DFPS", "%u,%u,%u,%u,%u");
            statisticsDiary->enter("%s", "EntryTime,TotalTime,OnTime,AnaTime,RunTime,AnaCnt");
        }
        break;
    case 3:
        // The result is kept in nvAllocated, and reading and writing are skipped while it is
        // false. Statistics then live in memory only.
        if (NvBlockStore* store = NvBlockStore::installed())
            nvAllocated = store->allocate(STATISTICS_BLOCK, sizeof(Statistics), NvBlockStore::PERIODIC);
        break;
    case 6:
        // Comes after phases 2 and 3 because it reads the stored record and forces a diary entry.
        // The timer starts last, so no tick can count before the old values are loaded.
        restartStatistics();
        OSUtil::SetTimeBase(TIME_BASE_MS);
        timer = OSUtil::SetTimer(TICK_MS, 0, -1, nullptr);
        break;
    default:
        break;
    }
    AppProcess::DefaultInitHandler(signal);
}

void MoccaProcess::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 6 && timer != nullptr)
    {
        OSUtil::KillTimer(timer);
        timer = nullptr;
    }
    AppProcess::DefaultDeInitHandler(signal);
}

void MoccaProcess::DefaultAbortHandler(AbortSignal* signal)
{
    if (signalCast<AbortBegin>(signal) != nullptr)
        TRACE_PRINTF(moccaScope, 1, "MoccaProcess: in default AbortHandler (BEGIN)");
    else if (signalCast<AbortEnd>(signal) != nullptr)
    {
        TRACE_PRINTF(moccaScope, 1, "MoccaProcess: in default AbortHandler (END)");
        // The end of an abort is reported as a trigger once this delay has run out, not at once.
        // The watchdog is cancelled here so that it cannot raise its error after the abort has
        // finished.
        abortEndDelay.start(DELAY_COUNTS);
        watchdog.cancel();
        CounterUtil::clearCounters(1, 39999);
    }
    else if (signalCast<AbortDone>(signal) != nullptr)
        TRACE_PRINTF(moccaScope, 1, "MoccaProcess: in default AbortHandler (DONE)");
    signal->Finalize();
}

// Lets other code control the countdowns by event id. Starting the watchdog or the reset delay
// again while it runs calls start() again, whereas startTimeout() ignores a second start.
void MoccaProcess::handleEvent(EventSignal* signal)
{
    switch (signal->getEventId())
    {
    case EVENT_STOP_TIMEOUT:
        stopTimeout();
        break;
    case EVENT_START_TIMEOUT:
        startTimeout();
        break;
    case EVENT_START_WATCHDOG:
        watchdog.start(WATCHDOG_COUNTS);
        break;
    case EVENT_CANCEL_WATCHDOG:
        watchdog.cancel();
        break;
    case EVENT_START_RESET_DELAY:
        resetDelay.start(DELAY_COUNTS);
        break;
    default:
        PANIC("MoccaProcess::EventSignal");
        break;
    }
    signal->free();
}

// Only timeout registrations belong here: the sender is entered in the lists that startTimeout()
// and notifyTimeoutStopped() go through. Another kind means that the signal was sent to the wrong
// process.
void MoccaProcess::handleRegistration(RunTimerRegisterSignal* signal)
{
    if (signal->getKind() == RunTimerRegisterSignal::KIND_TIMEOUT)
        signal->enterSender(timeoutStartList, timeoutStopList);
    else
        PANIC("MoccaProcess-RunTimerRegisterSignal: wrong process");
    signal->free();
}

void MoccaProcess::tick()
{
    // The counter is incremented first, so the first update comes on the tenth tick, a full second
    // after the timer started.
    if (++tickCounter % TICKS_PER_SECOND == 0)
        updateStatistics(false);
    if (timeout.tick())
    {
        // Subscribers hear of the stop before the error is raised. The countdown has already
        // cancelled itself, so stopTimeout() would return early and could not be used here.
        notifyTimeoutStopped();
        EventController::sendError(ERROR_TIMEOUT, 0);
    }
    if (switchOn.tick())
        EventController::sendTrigger(TRIGGER_SWITCH_ON);
    if (abortEndDelay.tick())
        EventController::sendTrigger(TRIGGER_ABORT_END_DELAY);
    if (resetDelay.tick())
        EventController::sendTrigger(TRIGGER_RESET_DELAY);
    if (watchdog.tick())
        EventController::sendError(ERROR_WATCHDOG, 0);
}

void MoccaProcess::startTimeout()
{
    // A running timeout keeps its original end, and a configured time of 0 switches the timeout
    // off. In both cases the subscribers are not told of a start.
    if (timeout.running || timeoutTime == 0)
        return;
    uint32_t subSecond = 0;
    // The clock is read once before the loop, so all subscribers receive the same start time.
    const int64_t seconds = OSUtil::GetTime(&subSecond);
    for (int32_t pid : timeoutStartList)
        OSUtil::Send(new RunTimerTimeoutStartSignal(static_cast<int32_t>(seconds), static_cast<int32_t>(subSecond)),
                     pid);
    timeout.start(timeoutTime);
}

void MoccaProcess::stopTimeout()
{
    // Without this test a stop would be announced to subscribers that were never told of a start.
    if (!timeout.running)
        return;
    timeout.cancel();
    notifyTimeoutStopped();
}

// Shared by stopping and expiry, so subscribers get the same signal for both. The expiry differs
// only by the error that tick() sends afterwards.
void MoccaProcess::notifyTimeoutStopped()
{
    uint32_t subSecond = 0;
    const int64_t seconds = OSUtil::GetTime(&subSecond);
    for (int32_t pid : timeoutStopList)
        OSUtil::Send(new RunTimerTimeoutStopSignal(static_cast<int32_t>(seconds), static_cast<int32_t>(subSecond)),
                     pid);
}

// Sees a command twice. On the way in, an event is sent and the command is forwarded while
// tokenSenders remembers who asked; when it comes back from the EventController, it is returned to
// that sender. The sender pid tells the two passes apart, and a pid of 0 never counts as the
// EventController.
void MoccaProcess::routeThroughEventController(TotabSignal* signal)
{
    if (eventControllerPid != 0 && signal->getSender() == eventControllerPid)
    {
        // A reply code set on the way is left as it is, and only an answer without one is
        // acknowledged here.
        if (signal->getReplyCode() == 0)
            signal->setAck(1);
        // Nobody may wait for it: an answer without its forwarded command.
        const int token = static_cast<int>(signal->getToken());
        if (!tokenSenders.returnToSender(signal))
            TRACE_PRINTF(moccaScope, 1, "Mocca: returned command %d without a waiting sender deleted", token);
        return;
    }
    (void)EventSignal::sendEvent('V', EVENT_ROUTED_COMMAND, 0, 0, 1, false);
    tokenSenders.forward(signal, eventControllerPid);
}

// Answers with the number of the main list only if the whole selector is a number. "12" gives 12;
// "12a" stops before the end, and an empty selector fails to parse, so both are refused with 502.
void MoccaProcess::answerMainList(TotabSignal* signal)
{
    const std::string list = Cosy::getListSelector(MAIN_LIST_SELECTOR, this);
    int32_t number = 0;
    const char* end = list.data() + list.size();
    const auto [last, error] = std::from_chars(list.data(), end, number);
    // The answer holds a list number: a list of another name (or no sequencer) cannot be shown.
    if (error != std::errc() || last != end || !signal->setInt(number, 0, 0))
    {
        TRACE_PRINTF(moccaScope, 1, "Mocca: main list '%s' is no list number", list.c_str());
        answer(signal, REPLY_REFUSED);
        return;
    }
    answer(signal, 0);
}

void MoccaProcess::handleCommand(TotabSignal* signal)
{
    TRACE_PRINTF(moccaScope, 2, "Mocca: '%s'", signal->getInstruction().c_str());
    switch (signal->getToken())
    {
    case TOKEN_ACT_DFPS:
        // The results keep the order of the diary columns: total, on, analysis and run time, then
        // the analysis count.
        signal->setInt(static_cast<int32_t>(statistics.totalTime), 0, 0);
        signal->setInt(static_cast<int32_t>(statistics.onTime), 1, 0);
        signal->setInt(static_cast<int32_t>(statistics.analysisTime), 2, 0);
        signal->setInt(static_cast<int32_t>(statistics.runTime), 3, 0);
        signal->setInt(static_cast<int32_t>(statistics.analysisCount), 4, 0);
        answer(signal, 0);
        return;
    case TOKEN_DFPS_RSET:
        statistics = Statistics{};
        // The cleared record must reach the store before restartStatistics(), which reads the
        // store again and would otherwise bring the old values back.
        writeStatistics();
        restartStatistics();
        answer(signal, 0);
        return;
    case TOKEN_TRIG:
        EventController::sendTrigger(signal->getInt(0, 0));
        answer(signal, 0);
        return;
    case TOKEN_TOUT:
        timeoutTime = static_cast<uint32_t>(RunTimer::minutesToCounts(signal->getFixedPoint(0, 0)));
        // The new time applies from the next start. A timeout that is already running is stopped
        // rather than adjusted, and a time of 0 keeps later starts from taking effect.
        stopTimeout();
        answer(signal, 0);
        return;
    case TOKEN_ACT_TOUT:
        signal->setFixedPoint(RunTimer::countsToMinutes(timeout.remaining), 0, 0);
        answer(signal, 0);
        return;
    case TOKEN_ABRT:
    case TOKEN_STOP:
    case TOKEN_RSET:
        routeThroughEventController(signal);
        return;
    case TOKEN_MAIN:
        Cosy::setListSelector(MAIN_LIST_SELECTOR, std::to_string(signal->getInt(0, 0)));
        answer(signal, 0);
        return;
    case TOKEN_ACT_MAIN:
        answerMainList(signal);
        return;
    case TOKEN_ATON:
    {
        const int64_t t = signal->getInt(0, 0);
        const int64_t now = calendarNow();
        // A time in the past or 0 cancels the switch-on, while one too far ahead is refused and
        // leaves a running countdown unchanged. The limit also bounds the multiplication by 100
        // below.
        const int64_t d = t - now;
        if (t != 0 && d > 0)
        {
            if (d >= MAX_SWITCH_ON_SECONDS)
            {
                answer(signal, REPLY_REFUSED);
                return;
            }
            switchOnTime = t;
            // Countdowns run at 100 counts per second: a time 90 seconds ahead starts with 9000
            // counts.
            switchOn.start(static_cast<uint32_t>(d) * 100u);
        }
        else
        {
            switchOnTime = now;
            switchOn.cancel();
        }
        answer(signal, 0);
        return;
    }
    case TOKEN_ATON_QUERY:
        signal->setInt(static_cast<int32_t>(switchOnTime), 0, 0);
        answer(signal, 0);
        return;
    case TOKEN_ACT_ATON:
        // Whole seconds left, rounded down: 8999 counts are answered as 89.
        signal->setInt(static_cast<int32_t>(switchOn.remaining / 100u), 0, 0);
        answer(signal, 0);
        return;
    default:
        answer(signal, REPLY_UNKNOWN_TOKEN);
        return;
    }
}

// Adds one second to the counters, so it has to be called once per second; restartStatistics()
// adds one extra call. A diary entry is written when an analysis ends, when the next one follows
// directly, or when forced.
void MoccaProcess::updateStatistics(bool forced)
{
    if (runTimer == nullptr)
        return;
    ++statistics.totalTime;
    ++statistics.onTime;
    statistics.lastUpdate = static_cast<uint32_t>(calendarNow());
    bool entryDue = false;
    const uint32_t started = runTimer->getAnalysesStarted();
    if (runTimer->analysisIsActive())
    {
        ++statistics.analysisTime;
        if (runTimer->runIsActive())
            ++statistics.runTime;
        if (started != lastSeenAnalysisCount)
        {
            // lastSeenAnalysisCount is 0 while no analysis is being followed. A nonzero value here
            // means that another analysis started without an idle update in between, so the
            // previous one gets its entry now.
            entryDue = lastSeenAnalysisCount != 0;
            lastSeenAnalysisCount = started;
            // The RunTimer's count is added to the stored base: with a base of 40 and 3 analyses
            // started, the total is 43.
            statistics.analysisCount = analysisCountBase + started;
        }
    }
    else if (lastSeenAnalysisCount != 0)
    {
        lastSeenAnalysisCount = 0;
        statistics.analysisCount = analysisCountBase + started;
        entryDue = true;
    }
    writeStatistics();
    if ((entryDue || forced) && statisticsDiary)
        statisticsDiary->enter(nullptr, statistics.totalTime, statistics.onTime, statistics.analysisTime,
                               statistics.runTime, statistics.analysisCount);
}

// Loads the stored record and continues from it. If there is no store, no block or no readable
// record, the values in memory are kept.
void MoccaProcess::restartStatistics()
{
    if (NvBlockStore* store = NvBlockStore::installed(); store != nullptr && nvAllocated)
    {
        Statistics record{};
        if (store->read(STATISTICS_BLOCK, &record, sizeof record))
            statistics = record;
    }
    analysisCountBase = statistics.analysisCount;
    lastSeenAnalysisCount = 0;
    // The gap must be added before updateStatistics(), which overwrites lastUpdate. With
    // lastUpdate 1000 and now 1600, totalTime grows by 600, and by one more in that call; onTime
    // gets only the one.
    const int64_t now = calendarNow();
    // The time switched off counts; a clock set back counts nothing instead of wrapping around.
    if (statistics.lastUpdate != 0 && now > static_cast<int64_t>(statistics.lastUpdate))
        statistics.totalTime += static_cast<uint32_t>(now - statistics.lastUpdate);
    updateStatistics(true);
}

void MoccaProcess::writeStatistics()
{
    if (NvBlockStore* store = NvBlockStore::installed(); store != nullptr && nvAllocated)
        (void)store->write(STATISTICS_BLOCK, &statistics, sizeof statistics);
}
