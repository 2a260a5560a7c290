/*
 * Runs the list elements that wait for syncs, send or clear them, or change counters. Each class
 * gives TableElement a table of transitions; a call to execute or an answer such as syncAvailable
 * picks a row by state, sub-state and kind of arrival, and act() carries out the row's action. A
 * waiting element goes from READY over WAITING to EXECUTING and back to READY: answers only move
 * the state, and the following execute returns the index that takes the list on. The rows overlap,
 * so specific ones stand before those with ANY.
 */
#include "SyncElements.h"

#include "Cosy.h"
#include "CosyList.h"
#include "CounterSignals.h"
#include "CounterUtil.h"
#include "EventController.h"
#include "OSUtilClock.h"
#include "TotabSignal.h"
#include "Trace.h"

#include <cstdio>
#include <iterator>

namespace
{
TraceScope syncScope("CosyElemSync");
TraceScope dcpoScope("CosyElemDcpo");
TraceScope incScope("CosyElemInc");
TraceScope decScope("CosyElemDec");
TraceScope synpScope("CosyElemSynp");

using T = TableElement;
constexpr int32_t ANY = T::ANY;
constexpr int32_t KEEP = T::KEEP;
constexpr int32_t R = ListElement::READY;
constexpr int32_t E = ListElement::EXECUTING;
constexpr int32_t W = ListElement::WAITING;

// The actions of the elements below.
enum Action : int32_t
{
    NONE = T::NO_ACTION,
    START,   // the element's first move: send its wait, check or counter change
    SECOND,  // SYNP: wait for the barrier's sync; DCPO: the list's run id advances
    MARK,    // SYNC and SYNP: the cycle-time mark of the wait that ended
};

// {state, sub-state, arrival, action, new state, new sub-state, new error, step}
const T::Transition SYNC_ROWS[] = {
    {R, ListElement::IDLE, T::EXECUTE, START, W, ListElement::AWAITSYNC, KEEP, T::SELF},
    {E, ListElement::AVAILABLE, T::EXECUTE, MARK, R, ListElement::IDLE, KEEP, T::NEXT},
    {W, ANY, T::EXECUTE, NONE, KEEP, KEEP, KEEP, T::SELF},
    {ANY, ANY, T::EXECUTE, NONE, R, ListElement::IDLE, 1, T::ERROR_ELEMENT},
    {W, ListElement::AWAITSYNC, T::SYNC_AVAILABLE, NONE, E, ListElement::AVAILABLE, 0, T::NO_STEP},
};

// Both answers to the check lead to EXECUTING and the sub-state keeps them apart: AVAILABLE takes
// the list on, IDLE sends it back to its first element to try again.
const T::Transition DCPO_ROWS[] = {
    {R, ListElement::IDLE, T::EXECUTE, START, W, ListElement::CHECKSYNC, KEEP, T::SELF},
    {W, ANY, T::EXECUTE, NONE, KEEP, KEEP, KEEP, T::SELF},
    {E, ListElement::AVAILABLE, T::EXECUTE, SECOND, R, ListElement::IDLE, KEEP, T::NEXT},
    {E, ANY, T::EXECUTE, NONE, R, ListElement::IDLE, KEEP, T::FIRST},
    {ANY, ANY, T::EXECUTE, NONE, KEEP, KEEP, KEEP, T::ABORT},
    {W, ListElement::CHECKSYNC, T::CHECK_AVAILABLE, NONE, E, ListElement::AVAILABLE, 0, T::NO_STEP},
    {W, ListElement::CHECKSYNC, T::CHECK_MISSING, NONE, E, ListElement::IDLE, 0, T::NO_STEP},
};

// There is nothing to wait for, so the state is kept and an execute always acts and goes on.
const T::Transition ONE_STEP_ROWS[] = {
    {ANY, ANY, T::EXECUTE, START, KEEP, KEEP, KEEP, T::NEXT},
};

// A plain run is READY/IDLE, WAITING/WAIT_DEC_COUNTER, EXECUTING/IDLE and READY/IDLE again. An
// answer in another waiting sub-state sets error 1, yet the EXECUTING row still leads on to the
// successor.
const T::Transition DEC_ROWS[] = {
    {R, ListElement::IDLE, T::EXECUTE, START, W, ListElement::WAIT_DEC_COUNTER, KEEP, T::SELF},
    {R, ANY, T::EXECUTE, NONE, KEEP, KEEP, KEEP, T::SELF},
    {W, ANY, T::EXECUTE, NONE, KEEP, KEEP, KEEP, T::SELF},
    {E, ANY, T::EXECUTE, NONE, R, ListElement::IDLE, KEEP, T::NEXT},
    {ANY, ANY, T::EXECUTE, NONE, R, ListElement::IDLE, 1, T::ERROR_ELEMENT},
    {W, ListElement::WAIT_DEC_COUNTER, T::DECREMENTED, NONE, E, ListElement::IDLE, 0, T::NO_STEP},
    {W, ANY, T::DECREMENTED, NONE, E, ListElement::ERROR, 1, T::NO_STEP},
};

// Unlike DEC, no state ends in the error element: an execute that fits no other row just stays. An
// answer that was not awaited sets error 1 in whatever state it comes.
const T::Transition DECP_ROWS[] = {
    {R, ListElement::IDLE, T::EXECUTE, START, W, ListElement::WAIT_DEC_COUNTER, KEEP, T::SELF},
    {E, ANY, T::EXECUTE, NONE, R, ListElement::IDLE, KEEP, T::NEXT},
    {ANY, ANY, T::EXECUTE, NONE, KEEP, KEEP, KEEP, T::SELF},
    {W, ListElement::WAIT_DEC_COUNTER, T::DECREMENTED, NONE, E, ListElement::IDLE, 0, T::NO_STEP},
    {ANY, ANY, T::DECREMENTED, NONE, E, ListElement::ERROR, 1, T::NO_STEP},
};

// The decrement's answer alone does not end the wait: the counter's own sync does.
const T::Transition DECS_ROWS[] = {
    {R, ListElement::IDLE, T::EXECUTE, START, W, ListElement::AWAITSYNC, KEEP, T::SELF},
    {E, ANY, T::EXECUTE, NONE, R, ListElement::IDLE, KEEP, T::NEXT},
    {ANY, ANY, T::EXECUTE, NONE, KEEP, KEEP, KEEP, T::SELF},
    {W, ListElement::AWAITSYNC, T::SYNC_AVAILABLE, NONE, E, ListElement::AVAILABLE, 0, T::NO_STEP},
    {ANY, ANY, T::SYNC_AVAILABLE, NONE, E, ListElement::ERROR, 1, T::NO_STEP},
    {ANY, ANY, T::DECREMENTED, NONE, KEEP, KEEP, 0, T::NO_STEP},
};

// Two waits in a row: first for the decrement's answer, then for the barrier's sync. AWAITSYNC
// serves both stages of the second wait, with EXECUTING meaning that it has yet to be sent and
// WAITING that it is out. A wrong answer leaves EXECUTING/ERROR, which the next execute turns into
// error 1 and the error element.
const T::Transition SYNP_ROWS[] = {
    {R, ListElement::IDLE, T::EXECUTE, START, W, ListElement::WAIT_DEC_COUNTER, KEEP, T::SELF},
    {E, ListElement::AWAITSYNC, T::EXECUTE, SECOND, W, ListElement::AWAITSYNC, KEEP, T::SELF},
    {E, ListElement::AVAILABLE, T::EXECUTE, MARK, R, ListElement::IDLE, KEEP, T::NEXT},
    {W, ANY, T::EXECUTE, NONE, KEEP, KEEP, KEEP, T::SELF},
    {ANY, ANY, T::EXECUTE, NONE, R, ListElement::IDLE, 1, T::ERROR_ELEMENT},
    {W, ListElement::WAIT_DEC_COUNTER, T::DECREMENTED, NONE, E, ListElement::AWAITSYNC, 0, T::NO_STEP},
    {W, ANY, T::DECREMENTED, NONE, E, ListElement::ERROR, 1, T::NO_STEP},
    {W, ListElement::AWAITSYNC, T::SYNC_AVAILABLE, NONE, E, ListElement::AVAILABLE, KEEP, T::NO_STEP},
    {W, ANY, T::SYNC_AVAILABLE, NONE, E, ListElement::ERROR, 1, T::NO_STEP},
};

// Argument 1 of an element line, or fallback when the line has none.
int32_t firstArgument(TotabSignal& line, int32_t fallback)
{
    return line.hasArg(1) ? line.getInt(1, 0) : fallback;
}

void traceStart(const TraceScope& scope, const ListElement& element)
{
    TRACE_STREAM(scope, 1, "ELMT:" << element.getListName() << ":" << element.getText());
}

// The sub-state's name as the answers' traces give it ("SUB_AWAITSYNC").
std::string subStateText(const ListElement& element)
{
    const std::string state = element.stateText();
    // The state text is taken to have the form "WAITING / AWAITSYNC"; the 3 skips the separator.
    return "SUB_" + state.substr(state.find(" / ") + 3);
}

// The traces of an answer to a wait: the state it finds and the state it leads to, which is the
// successor when the element waits for this answer and the error otherwise.
void traceAnswer(const TraceScope& scope, const ListElement& element, bool expected, const char* successor)
{
    TRACE_STREAM(scope, 1, "....: state = WAITING/" << subStateText(element));
    TRACE_STREAM(scope, 1, "....: next state = EXECUTING/" << (expected ? successor : "SUB_ERROR"));
}
}  // namespace


SyncElmt::SyncElmt() : TableElement(SYNC_ROWS, std::size(SYNC_ROWS)) {}

// Arguments 5, 7, 0 give the syncs 5 and 7 in check-only mode. A lone 0 leaves no sync to wait
// for, and setup then returns false, as it does without an argument.
bool SyncElmt::setup(TotabSignal& line)
{
    const bool named = ListElement::setup(line);
    std::vector<int32_t> values;
    const int32_t count = line.hasArg(1) ? line.repeatCount(1) : 0;
    for (int32_t rep = 0; rep < count; ++rep)
        values.push_back(line.getInt(1, static_cast<uint32_t>(rep)));
    // A last sync 0 only asks for a check-only wait.
    if (!values.empty() && values.back() == 0)
    {
        values.pop_back();
        consume = 0;
    }
    setSyncs(values.data(), static_cast<int32_t>(values.size()));
    return named && !values.empty();
}

void SyncElmt::act(int32_t action, CosyList* list)
{
    if (action == MARK)
    {
        // Entered when the element runs on, not when the sync arrives, and under the element's
        // first sync even if another one ended the wait.
        cycleTime.enter("sync", lastSync);
        return;
    }
    traceStart(syncScope, *this);
    lastSync = getSync(0);
    // One of the syncs is enough: SyncManager returns the wait as soon as it has found any of them
    // for this consumer.
    list->awaitSyncs(syncs, consume);
}

DcpoElmt::DcpoElmt() : TableElement(DCPO_ROWS, std::size(DCPO_ROWS)) {}

bool DcpoElmt::setup(TotabSignal& line)
{
    const bool named = ListElement::setup(line);
    const int32_t sync = firstArgument(line, 0);
    setSyncs(&sync, 1);
    return named;
}

int32_t DcpoElmt::execute(CosyList& list)
{
    // A missing sync gives READY and the list's first index here. For element 1 the second call
    // below then sends a new check, which leaves WAITING; that state is also why a plain wait,
    // whose index is 1 as well, does not enter the branch.
    int32_t nextIndex = TableElement::execute(list);
    // As the list's first element a restart would name the element itself, which the list takes for a
    // wait that nothing ends: the element polls again at once instead.
    if (nextIndex == 1 && self == 1 && state == READY)
        nextIndex = TableElement::execute(list);
    // The pause that keeps a list polling a missing sync from taking the processor; a kill ends it.
    list.pause(POLL_PAUSE_MS);
    return nextIndex;
}

void DcpoElmt::checkSync(bool available)
{
    TRACE_STREAM(dcpoScope, 1, "ELMT: checkSync - :" << text << " - sync is " << (available ? "AVAILABLE !" : "not available !"));
    TableElement::checkSync(available);
}

void DcpoElmt::act(int32_t action, CosyList* list)
{
    if (action == SECOND)
    {
        // Reached only when the sync was there; the element leaves the run id alone when it sends
        // the list back to its start.
        list->advanceRunId();
        return;
    }
    traceStart(dcpoScope, *this);
    TRACE_STREAM(dcpoScope, 1, "....: check for sync " << getSync(0));
    list->checkSyncs(syncs);
}

OneStepElmt::OneStepElmt() : TableElement(ONE_STEP_ROWS, std::size(ONE_STEP_ROWS)) {}

// The token decides what argument 1 is: a parameter for EVNT, a counter for INC and INCP,
// otherwise a sync. The -1 of a bare CLR fits SyncManager::onClear, which takes any negative
// number for all syncs.
bool OneStepElmt::setup(TotabSignal& line)
{
    const bool named = ListElement::setup(line);
    int32_t sync = 0;
    if (token == EVNT)
        parameter = firstArgument(line, 0);
    else if (token == INC || token == INCP)
    {
        counter = firstArgument(line, 0);
        sync = line.hasArg(2) ? line.getInt(2, 0) : 0;
    }
    else
        sync = firstArgument(line, token == CLR ? -1 : 0);  // CLR without a sync clears them all
    setSyncs(&sync, 1);
    return named;
}

void OneStepElmt::act(int32_t, CosyList* list)
{
    traceStart(token == INC || token == INCP ? incScope : syncScope, *this);
    // Of these actions only SEND passes the analysis stamp on, by which SyncManager tells an
    // outdated sync.
    if (token == SEND)
        Cosy::sendSync(getSync(0), list->getAnalysisStamp());
    else if (token == CLR)
        Cosy::clearSync(getSync(0));
    else if (token == EVNT)
        EventController::sendEvent('V', EVENT_ELEMENT, parameter);
    else if (token == INC)
        CounterUtil::inc(counter, getSync(0));
    else
        CounterUtil::incReload(counter, 1, ValueChange::OWN_NODE);
}

DecElmt::DecElmt() : TableElement(DEC_ROWS, std::size(DEC_ROWS)) {}

// One class serves three tokens, and the constructor's DEC table is exchanged here, once the token
// can be asked. DECS takes its sync from the counter and reads no second argument.
bool DecElmt::setup(TotabSignal& line)
{
    const bool named = ListElement::setup(line);
    counter = firstArgument(line, 0);
    int32_t sync = 0;
    if (token == DECP)
        useTable(DECP_ROWS, std::size(DECP_ROWS));
    else if (token == DECS)
    {
        useTable(DECS_ROWS, std::size(DECS_ROWS));
        sync = CounterUtil::counterSync(counter);
    }
    else
        sync = line.hasArg(2) ? line.getInt(2, 0) : 0;
    setSyncs(&sync, 1);
    return named;
}

void DecElmt::act(int32_t, CosyList* list)
{
    TRACE_STREAM(decScope, 1, "ELMT:" << listName << "," << self << ":" << text);
    // DECP passes neither sync nor stamp, and its table waits for the decrement's answer alone.
    if (token == DECP)
        CounterUtil::decReload(counter, 1, ValueChange::OWN_NODE);
    else if (token == DECS)
    {
        // The wait is there before the decrement can raise the sync.
        list->awaitSyncs(syncs);
        TRACE_STREAM(decScope, 1, "....: decrement the counter =" << counter);
        CounterUtil::dec(counter, getSync(0), list->getAnalysisStamp(), ValueChange::KIND_OWN_SYNC);
    }
    else
        CounterUtil::dec(counter, getSync(0), list->getAnalysisStamp(), ValueChange::KIND_PLAIN);
}

void DecElmt::syncAvailable(bool available, int32_t sync)
{
    if (token == DECS)  // the only one that waits for a sync
    {
        TRACE_STREAM(decScope, 1, "elmt:" << self << ":sync " << sync << " available");
        // Traced before the base class runs the table, because the text shows the state the answer
        // found.
        traceAnswer(decScope, *this, state == WAITING && subState == AWAITSYNC, "SUB_AVAILABLE");
    }
    TableElement::syncAvailable(available, sync);
}

void DecElmt::counterDecremented(DecCounter& signal)
{
    // For DECS this answer only clears the error; the element goes on waiting for its sync.
    if (token == DECS)
        TRACE_STREAM(decScope, 1, "elmt:" << self << ":counter " << counter << " decremented!");
    else
    {
        if (token == DEC)
            TRACE_STREAM(decScope, 1, "ELMT:" << self << ":" << text << " - counter " << counter << " decremented ! ");
        if (token == DECP || state == WAITING)
            traceAnswer(decScope, *this, state == WAITING && subState == WAIT_DEC_COUNTER, "SUB_AWAITSYNC");
    }
    TableElement::counterDecremented(signal);
}

void DecElmt::dump(std::string& out) const
{
    if (token != DECS)
    {
        TableElement::dump(out);
        return;
    }
    char line[80];
    // Three numbers of at most 11 characters and 23 fixed ones need 57 bytes with the terminator,
    // so 80 suffice; the element's text, of any length, is added outside the buffer.
    std::snprintf(line, sizeof line, " : self=%i, next=%i, sync=%i\n", static_cast<int>(self), static_cast<int>(next),
                  static_cast<int>(getSync(0)));
    appendIndent(out);
    out += text + line;
}

SynpElmt::SynpElmt() : TableElement(SYNP_ROWS, std::size(SYNP_ROWS)) {}

void SynpElmt::syncAvailable(bool available, int32_t sync)
{
    // The time runs from before the decrement, so it covers both waits.
    TRACE_STREAM(synpScope, 1, "ELMT: - :" << text << " - sync " << sync << " AVAILABLE ! time required = "
                                           << OSUtil::GetMsTicks() - startTicks << "ms");
    if (available && state == WAITING)
        traceAnswer(synpScope, *this, subState == AWAITSYNC, "SUB_AVAILABLE");
    TableElement::syncAvailable(available, sync);
}

void SynpElmt::counterDecremented(DecCounter& signal)
{
    TRACE_STREAM(synpScope, 1, "ELMT: - :" << text << " - counter '" << signal.counter << "' decremented ! ");
    if (state == WAITING)
        traceAnswer(synpScope, *this, subState == WAIT_DEC_COUNTER, "SUB_AWAITSYNC");
    TableElement::counterDecremented(signal);
}

void SynpElmt::act(int32_t action, CosyList* list)
{
    const std::vector<int32_t> barrier{ValueChange::PHASE_SYNC};
    if (action == MARK)
    {
        cycleTime.enter("synp", 0);
        return;
    }
    if (action == SECOND)
    {
        // The barrier is awaited only now that the decrement has been answered; a sync raised in
        // between is met from SyncManager's history, unless its number is a private one.
        list->awaitSyncs(barrier);
        return;
    }
    traceStart(synpScope, *this);
    startTicks = OSUtil::GetMsTicks();
    // Stamp 0 belongs to no particular analysis: SyncManager::isValidStamp accepts it whatever the
    // current one is.
    CounterUtil::dec(ValueChange::PHASE_COUNTER, ValueChange::PHASE_SYNC, 0, ValueChange::KIND_ANALYSIS_PHASE);
}
