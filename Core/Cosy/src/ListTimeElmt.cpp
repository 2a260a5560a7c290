/*
 * Sets up and runs three time elements of a list: one sets a clock, one pauses, one sets the
 * list's time-out. Each setup reads a value in hundredths from argument 1, and each execute
 * returns the index of the element to run next. TimeElmt and TotElmt hand their value over and
 * move on at once. WaitElmt returns its own index until its wait is over, so it depends on being
 * called again and on its state having been changed in the meantime.
 */
#include "ListTimeElmt.h"

#include "ClockManager.h"
#include "ClockSignals.h"
#include "CosyList.h"
#include "ElementStepTable.h"
#include "TotabSignal.h"
#include "Trace.h"

namespace
{
TraceScope timeScope("CosyElemTime");
TraceScope waitScope("CosyElemWait");
TraceScope totScope("CosyElemTot");

// The one argument of the lines after the list number.
constexpr uint32_t ARG_VALUE = 1;

// The steps of WAIT; any state and sub-state without a row aborts the list with error 1.
enum WaitStep : int32_t
{
    REQUEST,
    TIME_REACHED,
    STAY,
    FAIL,
};

constexpr ElementStep waitSteps[] = {
    {ListElement::READY, ListElement::IDLE, REQUEST},
    {ListElement::EXECUTING, ListElement::IDLE, TIME_REACHED},
    {ListElement::EXECUTING, ListElement::SEND_EVENT, TIME_REACHED},
    {ListElement::WAITING, ElementStep::ANY_SUB_STATE, STAY},
};
}  // namespace

bool TimeElmt::setup(TotabSignal& line)
{
    const bool named = ListElement::setup(line);
    time = readHundredths(line, ARG_VALUE);
    return named;
}

int32_t TimeElmt::execute(CosyList& list)
{
    TRACE_STREAM(timeScope, 1, "ELMT:" << listName << ":" << text);
    (new SetClockSignal(list.getClockId(), time))->Send(ClockManager::getClockManagerPid());
    return next;
}

void TimeElmt::dump(std::string& out) const
{
    dumpLine(out);
}

bool WaitElmt::setup(TotabSignal& line)
{
    const bool named = ListElement::setup(line);
    waitTime = readHundredths(line, ARG_VALUE);
    return named;
}

int32_t WaitElmt::execute(CosyList& list)
{
    TRACE_STREAM(waitScope, 1, "ELMT:" << listName << ":" << text);
    // Staying put with nothing changed is the default, and the STAY step relies on it by having no
    // branch below.
    int32_t nextIndex = self;
    int32_t newState = state;
    int32_t newSubState = subState;
    const int32_t step = findElementStep(waitSteps, state, subState, FAIL);
    // A wait of 0 goes from READY to the successor in the same call, without asking for the clock
    // at all.
    if (step == TIME_REACHED || (step == REQUEST && waitTime == 0))
    {
        newState = READY;
        newSubState = IDLE;
        nextIndex = next;
    }
    else if (step == REQUEST)
    {
        TRACE_STREAM(waitScope, 1, "....: sleep for " << waitTime << " seconds (2 decimal places)");
        list.clockRequest(waitTime, list.getClockId(), false, 0);
        // From here execute only answers self: it goes on once the state is EXECUTING with
        // sub-state IDLE or SEND_EVENT.
        newState = WAITING;
        newSubState = REPLY;
    }
    else if (step == FAIL)
        abortList(list, nextIndex, newState, newSubState, 1);
    state = newState;
    subState = newSubState;
    return nextIndex;
}

void WaitElmt::dump(std::string& out) const
{
    dumpLine(out);
}

bool TotElmt::setup(TotabSignal& line)
{
    const bool named = ListElement::setup(line);
    timeout = readHundredths(line, ARG_VALUE);
    // The list's time-out timer counts 32-bit milliseconds.
    if (!CosyList::timeoutFits(timeout))
    {
        TRACE_STREAM(totScope, 1, "ELMT: " << text << " - time-out beyond the list timer");
        // The refusal travels in the reply code alone; the return value still tells only what the
        // base setup found.
        line.setReplyCode(REPLY_BAD_TIME);
    }
    return named;
}

int32_t TotElmt::execute(CosyList& list)
{
    list.setTimeout(timeout);
    return next;
}

void TotElmt::dump(std::string& out) const
{
    dumpLine(out);
}
