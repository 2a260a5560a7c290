/*
 * List elements that exchange a value with the parameter handler process. execute finds the
 * handler, lets the subclass send its signal and then waits on itself; contextReply ends the wait,
 * makes the element ready for another run and gives the index to go on with. PUSH puts its value
 * on the list's own stack, and POP takes one from there.
 */
#include "ContextElmt.h"

#include "CosyList.h"
#include "ElementSteps.h"
#include "OSUtilHunt.h"
#include "OSUtilSignal.h"
#include "PopSignal.h"
#include "TotabSignal.h"
#include "Trace.h"

namespace
{
TraceScope pushScope("CosyElemPush");

enum Step : int32_t
{
    SEND,
    STAY,
    FAIL,
};

constexpr ElementStep STEPS[] = {
    {ListElement::READY, ElementStep::ANY, SEND},
    {ListElement::WAITING, ElementStep::ANY, STAY},
};

constexpr const char* PARAMETER_HANDLER = "ParameterHandler";
}  // namespace

int32_t ContextElmt::execute(CosyList& list)
{
    int32_t nextIndex = self;
    switch (findStep(STEPS, state, subState, FAIL))
    {
    case SEND: {
        TRACE_STREAM(pushScope, 1, "ELMT:" << listName << ":" << text);
        int32_t handler = 0;
        // Without a parameter handler nobody would answer: the list fails instead of waiting for ever.
        if (!OSUtil::Hunt(PARAMETER_HANDLER, 0, &handler, nullptr) || handler <= 0)
        {
            abortList(list, nextIndex, state, subState, 1);
            break;
        }
        sendContext(list, handler);
        state = WAITING;
        break;
    }
    // An element run again while it waits returns itself and sends nothing, so the request goes
    // out once.
    case STAY: break;
    default: abortList(list, nextIndex, state, subState, 1); break;
    }
    return nextIndex;
}

int32_t ContextElmt::contextReply()
{
    state = READY;
    subState = IDLE;
    return next;
}

void ContextElmt::dump(std::string& out) const
{
    dumpLine(out);
}

bool PushElmt::setup(TotabSignal& line)
{
    const bool named = ListElement::setup(line);
    // Without an argument, value keeps what it had.
    if (line.hasArg(1))
        value = line.getStr(1, 0);
    return named;
}

void PushElmt::sendContext(CosyList& list, int32_t parameterHandler)
{
    list.push(value);
    OSUtil::Send(new PushSignal(list.getName(), list.getAnalysisStamp(), value),
                 parameterHandler);
}

void PopElmt::sendContext(CosyList& list, int32_t parameterHandler)
{
    // Taken off the list before the request is built, since the request carries it.
    const std::string value = list.pop();
    auto* request = new PopSignal(list.getName(), list.getAnalysisStamp(), value);
    request->setCuId(LIST_CU_ID);
    OSUtil::Send(request, parameterHandler);
}
