/*
 * Starts a child list through the manager process and decides when the parent goes on. execute
 * sends a RunChildSignal and leaves the element WAITING; the answers only change state and
 * sub-state, which the next execute looks up in STEPS. RunElmt goes on after a good reply, whereas
 * CallElmt goes on only with the child's end sync, a private sync of the parent list.
 */
#include "RunElmt.h"

#include "ChildListSignals.h"
#include "Cosy.h"
#include "CosyList.h"
#include "ElementSteps.h"
#include "TotabSignal.h"
#include "Trace.h"

namespace
{
TraceScope runScope("CosyElemRun");
TraceScope replyScope("CosyElemRunReply");

enum Step : int32_t
{
    START,
    CONTINUE,
    ABORT_CHILD,
    ABORT,
    STAY,
};

// The EXECUTING row for any sub-state has to follow the specific ones; it catches what they leave,
// such as the ERROR that childFinalized sets.
constexpr ElementStep STEPS[] = {
    {ListElement::READY, ElementStep::ANY, START},
    {ListElement::EXECUTING, ListElement::AVAILABLE, CONTINUE},
    {ListElement::EXECUTING, ListElement::REPLY_NOERROR, CONTINUE},
    {ListElement::EXECUTING, ListElement::BAD_ACK, ABORT_CHILD},
    {ListElement::EXECUTING, ElementStep::ANY, ABORT},
    {ListElement::WAITING, ElementStep::ANY, STAY},
};
}  // namespace

bool RunElmt::setup(TotabSignal& line)
{
    const bool named = ListElement::setup(line);
    if (line.hasArg(1))
        child = line.getStr(1, 0);
    const int32_t sync = line.hasArg(2) ? line.getInt(2, 0) : 0;
    setSyncs(&sync, 1);
    return named;
}

int32_t RunElmt::execute(CosyList& list)
{
    error = 0;
    int32_t nextIndex = self;
    switch (findStep(STEPS, state, subState, ABORT))
    {
    case START: {
        TRACE_STREAM(runScope, 1, "ELMT:" << listName << ":" << text);
        const int32_t sync = endSync(list);
        subState = IDLE;
        if (!isRun())
        {
            TRACE_STREAM(runScope, 1, "....: " << listName << ": CALL '" << child << "' and wait for sync=" << sync);
            // The wait goes out before the child is started, because SyncManager does not keep a
            // private sync in its history: one sent before the wait was there would be lost.
            list.awaitSyncs({sync});
            subState = AWAITSYNC;
        }
        auto* run = new RunChildSignal(child, list.getName(), list.getAnalysisStamp(), sync);
        run->InsertSignal(new ChildFinalized(child));
        run->Send(Cosy::getManagerPid());
        state = WAITING;
        break;
    }
    case CONTINUE:
        TRACE_STREAM(runScope, 1, "....: " << listName << ": continue with successor ...");
        state = READY;
        subState = IDLE;
        nextIndex = next;
        break;
    // A refused child aborts the list with the child's own result, other failures with 1.
    case ABORT_CHILD: abortList(list, nextIndex, state, subState, childResult); break;
    case ABORT: abortList(list, nextIndex, state, subState, 1); break;
    default: break;
    }
    return nextIndex;
}

void RunElmt::childReply(RunChildSignal& reply)
{
    childResult = reply.getResult();
    // REPLY_NOERROR makes the next execute continue, BAD_ACK makes it abort.
    subState = childResult != 0 ? BAD_ACK : REPLY_NOERROR;
    TRACE_STREAM(replyScope, 1, "ELMT:RunChildSignal reply code = " << childResult << " and change to EXECUTING/"
                                                                    << subState);
    state = EXECUTING;
}

void RunElmt::dump(std::string& out) const
{
    dumpLine(out);
}

void CallElmt::childReply(RunChildSignal& reply)
{
    childResult = reply.getResult();
    TRACE_STREAM(replyScope, 1, "ELMT:CALL-Child reply code = " << childResult);
    // A good reply says nothing about the child's end, so the element keeps WAITING/AWAITSYNC
    // until syncAvailable.
    if (childResult != 0)
    {
        TRACE_STREAM(replyScope, 1, "....: change to EXECUTING/SUB_BAD_ACK!");
        state = EXECUTING;
        subState = BAD_ACK;
    }
    else
        TRACE_STREAM(replyScope, 1, "....: leave sate/substate unchanged!");
}

void CallElmt::syncAvailable(bool available, int32_t sync)
{
    TRACE_STREAM(replyScope, 1, "ELMT: - :" << text << " - sync " << sync << " AVAILABLE ! ");
    // A sync that comes after a bad reply finds the state EXECUTING and must not turn the abort
    // into a success.
    if (!available || state != WAITING || subState != AWAITSYNC)
        return;
    TRACE_STREAM(replyScope, 1, "....: state = WAITING/SUB_AWAITSYNC");
    state = EXECUTING;
    subState = AVAILABLE;
    error = 0;
    TRACE_STREAM(replyScope, 1, "....: next state = EXECUTING/SUB_AVAILABLE");
}

int32_t CallElmt::endSync(const CosyList& list) const
{
    return list.privateSync();
}

void CallElmt::childFinalized(const std::string& name, int32_t result)
{
    // A child that ended sends the end sync as well, which may still be on its way: only a child that
    // halted before its end leaves the element waiting for ever.
    if (name != child || result == 0 || state != WAITING || subState != AWAITSYNC)
        return;
    TRACE_STREAM(replyScope, 1, "ELMT:CALL-Child '" << child << "' ended without its end sync, result=" << result);
    state = EXECUTING;
    // No row names ERROR, so the next execute aborts with 1; the child's result is only traced.
    subState = ERROR;
}
