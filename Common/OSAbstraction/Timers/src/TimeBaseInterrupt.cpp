/*
 * Gives the timer server its beat once per period. onPeriod() first lets TimerServer run the beat
 * on this thread, and signals the server's fast semaphore only if that is refused. The semaphore's
 * count then tells how far the server is behind, and its new maxima are logged at rising
 * thresholds.
 */
#include "TimeBaseInterrupt.h"

#include <cstdio>

#include "Assertion.h"
#include "OSUtil.h"
#include "OSUtilFastSem.h"
#include "TimerServer.h"
#include "TraceOS.h"
#include "TraceScope.h"

namespace
{
TraceScope tbiProcessScope("TBIProcess");
TraceScope tbiProcessIsrScope("TBIProcessISR");

constexpr int FIRST_REPORT_THRESHOLD = 10;
constexpr int SECOND_REPORT_THRESHOLD = 50;
constexpr int REPORT_THRESHOLD_STEP = 50;
}  // namespace

TimeBaseInterrupt::TimeBaseInterrupt()
{
    ownPid = OSUtil::CreateInterruptProcess(this, PERIOD_MS, "TBI", STACK_SIZE, 0, 0);
}

TimeBaseInterrupt::~TimeBaseInterrupt()
{
    // The thread must not outlive its object; after an ordinary stop the process has ended already.
    (void)OSUtil::KillProcess(ownPid);  // another process, no time limit: never false
    targetPid = -1;
    ownPid = -1;
}

void TimeBaseInterrupt::onPeriod()
{
    const int32_t target = targetPid;
    if (target == -1 || TimerServer::beatInPlace(target))
        return;
    OSUtil::SignalFastSem(target);
    const int backlog = OSUtil::GetFastSemValue(target);
    if (backlog < 0)
    {
        char text[64];
        std::snprintf(text, sizeof text, "FastSemVal of process 0x%x is %d", static_cast<unsigned>(target), backlog);
        PANIC(text);
    }
    if (backlog <= backlogMaximum)
        return;
    backlogMaximum = backlog;
    if (backlog != reportThreshold)
        return;
    TraceOS::LogError(BACKLOG_ERROR_CODE, static_cast<uint32_t>(target), static_cast<uint32_t>(backlog));
    // The thresholds run 10, 50, 100, 150 and so on.
    reportThreshold = reportThreshold == FIRST_REPORT_THRESHOLD ? SECOND_REPORT_THRESHOLD
                                                                : reportThreshold + REPORT_THRESHOLD_STEP;
}

// The server notes the calling process as the one to wake when a joining client is due within the
// quiet stretch, so the thread that sleeps through the stretch must make this call.
uint64_t TimeBaseInterrupt::quietPeriods(uint64_t nextDue)
{
    const int32_t target = targetPid;
    return target == -1 ? 0 : TimerServer::quietBeats(target, nextDue);
}
