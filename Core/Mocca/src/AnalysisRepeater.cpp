/*
 * Repeats an analysis at a fixed interval by steering a Cosy list that it defines itself at init.
 * A start command stores the series and starts the list, and the wait commands then decide whether
 * the list goes on at once or is held. Holding means taking the sync signal out of the command and
 * sending it only when a timer expires. The run timer's analysis starts count the repetitions and
 * its analysis stops date the minimum pause. The active flag ties this together: without a series
 * the wait commands go straight back.
 */
#include "AnalysisRepeater.h"

#include "AbortSignal.h"
#include "Cosy.h"
#include "DeInitSignal.h"
#include "FixedPoint.h"
#include "InitSignal.h"
#include "InstructionSignal.h"
#include "ListSignal.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "RegisterListing.h"
#include "RunTimerNotificationSignal.h"
#include "RunTimerRegisterSignal.h"
#include "SyncSignal.h"
#include "TimeOverSignal.h"
#include "TotabSignal.h"
#include "Trace.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace
{
TraceScope repeaterScope("AnalysisRepeater");

constexpr uint8_t PRIORITY = 25;
constexpr uint32_t STACK_SIZE = 8000;
const char* const LIST_SELECTOR = "-16";

enum Token : int32_t
{
    TOKEN_START = 10930,
    TOKEN_STOP = 10931,
    TOKEN_WAIT = 10932,
    TOKEN_WAIT_MINIMUM = 10933,
    TOKEN_STATE = 10934,
    TOKEN_MAP = 10935
};

// Both times are in whole seconds: 90 seconds apart gives 1.5 minutes.
double minutesSince(int64_t then, int64_t now)
{
    return static_cast<double>(now - then) / 60.0;
}

// The two-decimal minutes of an answer; a time already passed answers 0.
FixedPoint answerMinutes(double minutes)
{
    return FixedPoint(std::max(0.0, minutes), 2);
}
}  // namespace

// The selector -16 must agree with LIST_SELECTOR, by which start and endSeries address this list.
// Sync 80060 is the argument of TARP:WAIT and is named again by COSY:IFN; waitRepetition sends the
// sync number it is given once the repetitions are used up.
const char* const AnalysisRepeater::LIST_DEFINITION[LIST_LENGTH] = {
    "COSY:NEW  -16",
    "COSY:CLR  -16, 80060",
    "COSY:CLR  -16, 80061",
    "COSY:IPAR -16,'TARP:WAIT 80060', 80061",
    "COSY:IFN  -16, 80060",
    "COSY:ISEQ -16,'TARP:WMIN'",
    "COSY:ISEQ -16, 'STRT'",
    "COSY:SYNC -16, 80061",
    "COSY:DCPO -16",
    "COSY:FI   -16",
};

AnalysisRepeater::AnalysisRepeater() : AppProcess("AnalysisRepeater", PRIORITY, STACK_SIZE, 1) {}

AnalysisRepeater::~AnalysisRepeater()
{
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
    // Syncs still held belong to this object. They are freed unsent, and only after the process
    // has been ended, as its handlers use the same array.
    for (SyncSignal*& sync : heldSyncs)
    {
        if (sync != nullptr)
            sync->free();
        sync = nullptr;
    }
}

// Refuses negative times and those too long for a 32-bit millisecond timer, leaving ms untouched.
// 0.29 min becomes 29 hundredths and 17400 ms, where truncating could yield 28; the longest time
// accepted is 71582.78 min.
bool AnalysisRepeater::minutesToTimerMs(double minutes, uint32_t& ms)
{
    // Minutes arrive with two decimals: round to whole hundredths before scaling, in 64 bits.
    const int64_t hundredths = std::llround(minutes * 100.0);
    if (hundredths < 0)
        return false;
    const int64_t milliseconds = hundredths * 600;
    if (milliseconds > std::numeric_limits<uint32_t>::max())
        return false;
    ms = static_cast<uint32_t>(milliseconds);
    return true;
}

void AnalysisRepeater::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 2)
    {
        const int32_t runTimer = signal->getPid("RunTimer");
        auto* run = new RunTimerRegisterSignal(RunTimerRegisterSignal::KIND_RUN, true, false);
        // Must precede the send, which gives the registration away. Run starts then come without a
        // wish for acknowledgement, and the handler merely finalizes them.
        run->setNoAcknowledge();
        OSUtil::Send(run, runTimer);
        OSUtil::Send(new RunTimerRegisterSignal(RunTimerRegisterSignal::KIND_ANALYSIS, true, true), runTimer);
        RegisterListing(GetPid(), LISTING, false);
    }
    else if (signal->getPhase() == 5)
        InstructionSignal::sendUnanswered(signal->getPid("Parser"), LIST_DEFINITION);
    AppProcess::DefaultInitHandler(signal);
}

void AnalysisRepeater::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 6)
        cancelTimers();
    AppProcess::DefaultDeInitHandler(signal);
}

void AnalysisRepeater::DefaultAbortHandler(AbortSignal* signal)
{
    // Only the beginning of an abort ends the series, and only a running one, so that an abort
    // without a series does not stop the list.
    if (signalCast<AbortBegin>(signal) != nullptr && active)
        endSeries();
    AppProcess::DefaultAbortHandler(signal);
}

void AnalysisRepeater::sigHandler(SigBase* signal)
{
    // The analysis start and stop casts must stay ahead of the one to RunTimerNotificationSignal:
    // it is their base, would match them too, and would finalize them uncounted.
    if (auto* command = signalCast<TotabSignal>(signal))
        handleCommand(command);
    else if (auto* job = signalCast<ListSignal>(signal))
        list(job);
    else if (auto* expiry = signalCast<TimeOverSignal>(signal))
        onTimeOver(expiry);
    else if (auto* start = signalCast<RunTimerAnalysisStartSignal>(signal))
    {
        // Counts started analyses, not finished ones; those started outside a series are left out.
        if (active)
            ++actRepNumber;
        start->Finalize();
    }
    else if (auto* stop = signalCast<RunTimerAnalysisStopSignal>(signal))
    {
        lastAnalysisStop = OSUtil::GetTime();
        stop->Finalize();
    }
    else if (auto* notification = signalCast<RunTimerNotificationSignal>(signal))
        notification->Finalize();
    else
        handleSystemSignal(signal);
}

// Every command goes back to its sender at once, a wait too: what is held back is its sync signal,
// not the command. A nonzero reply from start or map withholds the acknowledge.
void AnalysisRepeater::handleCommand(TotabSignal* command)
{
    int32_t reply = 0;
    switch (command->getToken())
    {
    case TOKEN_START:
        reply = start(command);
        break;
    case TOKEN_STOP:
        if (active)
            endSeries();
        break;
    case TOKEN_WAIT:
        waitRepetition(command);
        break;
    case TOKEN_WAIT_MINIMUM:
        waitMinimum(command);
        break;
    case TOKEN_STATE:
        answerState(command);
        break;
    case TOKEN_MAP:
        reply = map(command->getInt(0, 0));
        break;
    default:
        reply = -1;
        break;
    }
    // An unknown token is returned with reply 0 and no acknowledge.
    command->setReplyCode(reply == -1 ? 0 : reply);
    command->setAck(reply == 0 ? 1 : 0);
    command->ReturnToSender();
}

int32_t AnalysisRepeater::start(TotabSignal* command)
{
    const double repetition = command->getFixedPoint(0, 0).toDouble();
    const double pause = command->getFixedPoint(1, 0).toDouble();
    uint32_t ms = 0;
    // Both times are checked before any field changes, so a refused start leaves the earlier
    // settings in place. The ms value itself is not used here; the waits compute it again.
    if (!minutesToTimerMs(repetition, ms) || !minutesToTimerMs(pause, ms))
    {
        TRACE_PRINTF(repeaterScope, 1, "TARP:STRT refused: %.2f or %.2f min exceed the timer", repetition, pause);
        return REPLY_REFUSED;
    }
    repTime = repetition;
    minTimeBetween = pause;
    repNum = command->getInt(2, 0);
    seriesId = command->getInt(3, 0);
    active = true;
    actRepNumber = 0;
    seriesStart = OSUtil::GetTime();
    // Only the number of the command's sync is needed, as the end sync of the list; the signal
    // taken out is owned here and must be freed.
    SyncSignal* sync = command->takeSyncSignal();
    const int32_t endSync = sync->getSyncNumber();
    sync->free();
    Cosy::startList(LIST_SELECTOR, endSync, nullptr);
    return 0;
}

void AnalysisRepeater::waitRepetition(TotabSignal* command)
{
    if (!active)
        return;
    // With repNum 3, counts 0 to 2 arm the timer; at 3 the series ends and the sync named by the
    // command is sent at once.
    if (actRepNumber < repNum)
    {
        uint32_t ms = 0;
        (void)minutesToTimerMs(repTime, ms);  // checked when the series started
        arm(WAIT_TIMER, ms, command->takeSyncSignal());
        return;
    }
    active = false;
    (new SyncSignal(true, command->getInt(0, 0), 0))->Send(0);
}

void AnalysisRepeater::waitMinimum(TotabSignal* command)
{
    if (!active)
        return;
    // With a pause of 1.5 min and the last stop at second 1000, a command at second 1090 passes
    // without a wait and one at 1089 arms the timer.
    const int64_t pauseSeconds = static_cast<int64_t>(minTimeBetween * 60.0);
    if (OSUtil::GetTime() >= lastAnalysisStop + pauseSeconds)
        return;
    uint32_t ms = 0;
    (void)minutesToTimerMs(minTimeBetween, ms);
    // The full pause, not what is left of it.
    arm(MIN_TIMER, ms, command->takeSyncSignal());
}

// Without a series all five answers are 0.
void AnalysisRepeater::answerState(TotabSignal* command)
{
    int32_t done = 0;
    int32_t left = 0;
    int32_t id = 0;
    double elapsed = 0;
    double remaining = 0;
    if (active)
    {
        const int64_t now = OSUtil::GetTime();
        done = actRepNumber;
        left = repNum - actRepNumber;
        id = seriesId;
        elapsed = minutesSince(seriesStart, now);
        // The pause timer takes precedence over the repetition timer. For the latter, a repTime of
        // 10 min and a lastStart 150 s ago leave 7.5 min.
        if (timers[MIN_TIMER] != nullptr)
            remaining = minTimeBetween - minutesSince(lastAnalysisStop, now);
        else if (timers[WAIT_TIMER] != nullptr)
            remaining = repTime - minutesSince(lastStart, now);
        else
            remaining = minTimeBetween;
    }
    command->setInt(done, 0, 0);
    command->setInt(left, 1, 0);
    command->setInt(id, 2, 0);
    command->setFixedPoint(answerMinutes(elapsed), 3, 0);
    command->setFixedPoint(answerMinutes(remaining), 4, 0);
}

// Sync 0 removes the mapping. A refused mapping leaves mappedSync alone, so the listing keeps
// showing the last accepted one.
int32_t AnalysisRepeater::map(int32_t sync)
{
    if (sync == 0)
        Cosy::unmapSync(SYNC_WAIT_DONE);
    else if (!Cosy::mapSync(SYNC_WAIT_DONE, sync))
        return REPLY_REFUSED;
    mappedSync = sync;
    TRACE_PRINTF(repeaterScope, 1, "sync %d mapped to %d", static_cast<int>(SYNC_WAIT_DONE), static_cast<int>(sync));
    return 0;
}

// The values stand in the order in which start reads its parameters. They outlive the series, so
// the listing shows the last one started.
void AnalysisRepeater::list(ListSignal* job)
{
    job->addLine(job->getKeyword());
    job->addLine("// Timed Analysees RePetitions:");
    job->addLine(std::string("TARP:STRT ") + FixedPoint(repTime, 2).toString() + "," +
                 FixedPoint(minTimeBetween, 2).toString() + "," + std::to_string(repNum) + "," + std::to_string(seriesId));
    job->addLine("TARP:STOP");
    job->addLine("TARP:MAP " + std::to_string(mappedSync));
    job->returnToRequester();
}

void AnalysisRepeater::onTimeOver(TimeOverSignal* signal)
{
    const uint32_t id = signal->getCookie();
    // An expiry of a timer cancelled or replaced meanwhile finds another handle and is dropped.
    if (id <= MIN_TIMER && timers[id] != nullptr && timers[id] == signal->getTimer())
    {
        // Cleared so that answerState no longer sees a running timer and a later arm or cancel
        // does not kill an expired one.
        timers[id] = nullptr;
        if (SyncSignal* sync = heldSyncs[id])
        {
            heldSyncs[id] = nullptr;
            sync->Send(0);
        }
    }
    signal->free();
}

// Takes ownership of sync until the timer expires. A wait already pending under the same id is
// replaced: its timer is killed and its sync freed without being sent.
void AnalysisRepeater::arm(TimerId id, uint32_t ms, SyncSignal* sync)
{
    if (timers[id] != nullptr)
        OSUtil::KillTimer(timers[id]);
    if (heldSyncs[id] != nullptr)
        heldSyncs[id]->free();
    // The id travels as the timer's cookie, by which onTimeOver finds the slot again.
    timers[id] = OSUtil::SetTimer(ms, id, 1, nullptr);
    heldSyncs[id] = sync;
    lastStart = OSUtil::GetTime();
}

// Drops both waits without sending their syncs; the emptied slots also make onTimeOver ignore an
// expiry already on its way.
void AnalysisRepeater::cancelTimers()
{
    for (uint32_t id = WAIT_TIMER; id <= MIN_TIMER; ++id)
    {
        if (timers[id] != nullptr)
            OSUtil::KillTimer(timers[id]);
        timers[id] = nullptr;
        if (heldSyncs[id] != nullptr)
            heldSyncs[id]->free();
        heldSyncs[id] = nullptr;
    }
}

// The series is marked inactive before the list is stopped, so wait commands handled later go back
// without arming a timer.
void AnalysisRepeater::endSeries()
{
    cancelTimers();
    active = false;
    Cosy::stopList(LIST_SELECTOR);
}
