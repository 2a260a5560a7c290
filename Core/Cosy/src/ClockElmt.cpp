/*
 * List elements that work with clocks. setup reads clock, time and sync from the arguments of the
 * line, and execute turns them into a request for the clock manager. AT, PER, CSTA and CSTO send
 * and go straight on to next, while WCLK stays on itself until the wait is over, so its execute
 * runs as a small state machine. PER and CSTA also take back their effect in reset.
 */
#include "ClockElmt.h"

#include "Action.h"
#include "ClockManager.h"
#include "ClockSignals.h"
#include "CosyList.h"
#include "ElementStepTable.h"
#include "EventController.h"
#include "TotabSignal.h"
#include "Trace.h"

namespace
{
TraceScope atScope("CosyElemAt");
TraceScope perScope("CosyElemPer");
TraceScope wclkScope("CosyElemWclk");
TraceScope cstaScope("CosyElemCsta");
TraceScope cstoScope("CosyElemCsto");

// Argument positions of the clock element lines.
constexpr uint32_t ARG_CLOCK = 1;
constexpr uint32_t ARG_TIME = 2;
constexpr uint32_t ARG_ABSOLUTE = 3;
constexpr uint32_t ARG_AT_SYNC = 4;
// Argument 3 is the absolute flag for AT and WCLK but the sync for PER, which has no absolute
// form.
constexpr uint32_t ARG_PER_SYNC = 3;

// The pid is looked up at each send, as it depends on the block that is running.
void sendToClockManager(ClockSignal* request)
{
    request->Send(ClockManager::getClockManagerPid());
}

// The steps of WCLK; any state and sub-state without a row aborts the list with error 1.
enum WclkStep : int32_t
{
    REQUEST,
    TIME_REACHED,
    CLOCK_ABORTED,
    STAY,
    FAIL,
};

// No step of execute leads to EXECUTING: that state has to be set from outside before the wait can
// end.
constexpr ElementStep wclkSteps[] = {
    {ListElement::READY, ListElement::IDLE, REQUEST},
    {ListElement::EXECUTING, ListElement::IDLE, TIME_REACHED},
    {ListElement::EXECUTING, ListElement::WCKL_ABORTED, CLOCK_ABORTED},
    {ListElement::WAITING, ElementStep::ANY_SUB_STATE, STAY},
};
}  // namespace

void ClockElmt::dump(std::string& out) const
{
    dumpLine(out);
}

bool ClockElmt::setupClock(TotabSignal& line)
{
    const bool named = ListElement::setup(line);
    // -1 stands for a line without a clock argument, since 0 is an id that a line can name.
    clock = line.hasArg(ARG_CLOCK) ? line.getInt(ARG_CLOCK, 0) : -1;
    return named;
}

bool AtElmt::setup(TotabSignal& line)
{
    const bool named = setupClock(line);
    // Time travels in hundredths of a second, 250 for 2.50 seconds; the clock divides it by 10 and
    // counts 25 ticks.
    time = readHundredths(line, ARG_TIME);
    absolute = line.hasArg(ARG_ABSOLUTE) && line.getInt(ARG_ABSOLUTE, 0) != 0;
    const int32_t sync = line.hasArg(ARG_AT_SYNC) ? line.getInt(ARG_AT_SYNC, 0) : 0;
    setSyncs(&sync, 1);
    return named;
}

int32_t AtElmt::execute(CosyList& list)
{
    TRACE_STREAM(atScope, 1, "ELMT:" << listName << ":" << text);
    sendToClockManager(new ActionClockSignal(Cosy::Action::AT, clock, time, absolute, getSync(0), list.getAnalysisStamp()));
    TRACE_STREAM(atScope, 1, "....: set clock[" << clock << "] to " << time << " seconds (2 decimal places)");
    return next;
}

bool PerElmt::setup(TotabSignal& line)
{
    const bool named = setupClock(line);
    time = readHundredths(line, ARG_TIME);
    const int32_t sync = line.hasArg(ARG_PER_SYNC) ? line.getInt(ARG_PER_SYNC, 0) : 0;
    setSyncs(&sync, 1);
    return named;
}

int32_t PerElmt::execute(CosyList& list)
{
    TRACE_STREAM(perScope, 1, "ELMT:" << text);
    sendToClockManager(new ActionClockSignal(Cosy::Action::PER, clock, time, false, getSync(0), list.getAnalysisStamp()));
    TRACE_STREAM(perScope, 1, "....: set PER[" << clock << "] to " << time << " seconds (2 decimal places)");
    return next;
}

// Withdraws the period by sending the same PER with its time negated: 500 goes out as -500, and
// the manager removes the PER with that clock, period and sync.
void PerElmt::reset()
{
    TRACE_STREAM(perScope, 1, "ELMT:" << text);
    // Minus the magnitude, which every 32-bit period has as a negative number.
    const int32_t withdrawal = time < 0 ? time : -time;
    sendToClockManager(new ActionClockSignal(Cosy::Action::PER, clock, withdrawal, false, getSync(0), 0));
    TRACE_STREAM(perScope, 1, "....: stop PER[" << clock << "] for " << withdrawal << "/" << getSync(0));
    ListElement::reset();
}

bool WclkElmt::setup(TotabSignal& line)
{
    const bool named = setupClock(line);
    time = readHundredths(line, ARG_TIME);
    absolute = line.hasArg(ARG_ABSOLUTE) && line.getInt(ARG_ABSOLUTE, 0) != 0;
    if (line.hasArg(ARG_AT_SYNC))
    {
        const int32_t sync = line.getInt(ARG_AT_SYNC, 0);
        setSyncs(&sync, 1);
    }
    return named;
}

int32_t WclkElmt::execute(CosyList& list)
{
    TRACE_STREAM(wclkScope, 1, "ELMT:" << listName << ":" << text);
    // The new state is built in locals and stored at the end, so the step is chosen from the old
    // state alone.
    int32_t nextIndex = self;
    int32_t newState = state;
    int32_t newSubState = subState;
    switch (findElementStep(wclkSteps, state, subState, FAIL))
    {
    case REQUEST:
        error = 0;
        TRACE_STREAM(wclkScope, 1, "....: wait for " << time << " seconds (2 decimal places)");
        list.clockRequest(time, clock, absolute, getSync(0));
        newState = WAITING;
        newSubState = REPLY;
        break;
    case CLOCK_ABORTED:
        TRACE_STREAM(wclkScope, 1, "....: EV-Event :" << 999 << "->" << text);
        EventController::sendEvent('V', EVENT_CLOCK_ABORTED, 0);
        // An aborted wait is reported as an event but does not stop the list: it goes on with
        // next, as after a reached time.
        [[fallthrough]];
    case TIME_REACHED:
        newState = READY;
        newSubState = IDLE;
        error = 0;
        nextIndex = next;
        break;
    case STAY: break;
    default: abortList(list, nextIndex, newState, newSubState, 1); break;
    }
    state = newState;
    subState = newSubState;
    return nextIndex;
}

bool CstaElmt::setup(TotabSignal& line)
{
    const bool named = setupClock(line);
    time = readHundredths(line, ARG_TIME);
    return named;
}

int32_t CstaElmt::execute(CosyList&)
{
    TRACE_STREAM(cstaScope, 1, "ELMT:" << listName << ":" << text);
    TRACE_STREAM(cstaScope, 1, "....: create clock[" << clock << "] with " << time << " seconds (2 decimal places)");
    // If the clock exists already, the manager sets it to this time instead of making a second
    // one.
    sendToClockManager(new StartClockSignal(clock, time));
    return next;
}

// Stops the clock at every halt of the list; the element's own state is left as it is.
void CstaElmt::reset()
{
    TRACE_STREAM(cstaScope, 1, "ELMT: abort now " << text);
    sendToClockManager(new StopClockSignal(clock, 0));
}

bool CstoElmt::setup(TotabSignal& line)
{
    return setupClock(line);
}

int32_t CstoElmt::execute(CosyList&)
{
    TRACE_STREAM(cstoScope, 1, "ELMT:" << listName << ":" << text);
    // The clock stays in the manager with its value; its counting and its WCLK waits end.
    sendToClockManager(new StopClockSignal(clock, 0));
    return next;
}
