#include "ListElement.h"

#include "ClockSignals.h"
#include "CosyList.h"
#include "CounterSignals.h"
#include "EventController.h"
#include "FixedPoint.h"
#include "TotabSignal.h"
#include "Trace.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace
{
TraceScope elementScope("CosyElem");

const char* stateName(int32_t state)
{
    switch (state)
    {
    case ListElement::READY: return "READY";
    case ListElement::EXECUTING: return "EXECUTING";
    case ListElement::WAITING: return "WAITING";
    case ListElement::DEAD: return "DEAD";
    default: return "UNKNOWN";
    }
}

const char* subStateName(int32_t subState)
{
    static const char* const names[] = {"IDLE",      "REPLY",         "SYNC_AVAILABLE_WAIT_FOR_REPLY",
                                        "AWAITSYNC", "CHECKSYNC",     "AVAILABLE",
                                        "SEND_EVENT", "REPLY_NOERROR", "BAD_ACK",
                                        "WCKL_ABORTED", "TOUT",        "WAIT_DEC_COUNTER",
                                        "ERROR"};
    return subState >= 0 && subState <= ListElement::ERROR ? names[subState] : "UNKNOWN";
}
}  // namespace

ListElement::ListElement() : CosyItem(KIND_LIST_ELEMENT) {}
ListElement::~ListElement() = default;

void ListElement::totabReply(CosyList&, TotabSignal& reply)
{
    char code[16];
    std::snprintf(code, sizeof code, "%08d", static_cast<int>(reply.getReplyCode()));
    TRACE_STREAM(elementScope, 1, ">> WARNING ! ELMT: default totabReply() called !\n>> - Element = "
                                      << text << "\n>> - Command = " << reply.getInstruction()
                                      << ", reply code=" << code);
}

void ListElement::timeOver()
{
    const bool expected = state == WAITING && subState == TOUT;
    subState = expected ? IDLE : ERROR;
    error = expected ? 0 : 1;
    state = EXECUTING;
}

void ListElement::clockAction(ActionClockSignal& answer)
{
    if (state == WAITING && subState == REPLY)
    {
        subState = answer.result > 0 ? IDLE : WCKL_ABORTED;
        error = answer.result > 0 ? 0 : answer.error;
    }
    else
    {
        subState = ERROR;
        error = 1;
    }
    state = EXECUTING;
}

void ListElement::syncAvailable(bool available, int32_t sync)
{
    TRACE_STREAM(elementScope, 1, "ELMT: Sync AVAILABLE ! " << sync);
    if (!available || state != WAITING)
        return;
    if (subState == AWAITSYNC)
    {
        TRACE_STREAM(elementScope, 1, "....: next state = EXECUTING/SUB_AVAILABLE");
        state = EXECUTING;
        subState = AVAILABLE;
        error = 0;
    }
    else if (subState == REPLY)
    {
        TRACE_STREAM(elementScope, 1, "....: next state = WAITING/SUB_SYNC_AVAILABLE_WAIT_FOR_REPLY");
        subState = SYNC_AVAILABLE_WAIT_FOR_REPLY;
        error = 0;
    }
}

void ListElement::checkSync(bool available)
{
    const bool expected = state == WAITING && subState == CHECKSYNC;
    subState = !expected ? ERROR : available ? AVAILABLE : IDLE;
    error = expected ? 0 : 1;
    state = EXECUTING;
}

void ListElement::counterDecremented(DecCounter& signal)
{
    TRACE_STREAM(elementScope, 1, "ELMT: Counter " << signal.counter << " decremented !");
}

void ListElement::reset()
{
    state = READY;
    subState = IDLE;
    error = 0;
}

void ListElement::setSyncs(const int32_t* values, int32_t n)
{
    if (!syncsSet)
    {
        syncs.assign(static_cast<size_t>(std::max(n, 0)), 0);
        syncsSet = true;
    }
    std::copy_n(values, std::min(static_cast<int32_t>(syncs.size()), n), syncs.begin());
}

int32_t ListElement::getSync(int32_t index) const
{
    return index >= 0 && index < static_cast<int32_t>(syncs.size()) ? syncs[static_cast<size_t>(index)] : 0;
}

void ListElement::abortList(CosyList& list, int32_t& nextIndex, int32_t& newState, int32_t& newSubState,
                            int32_t code)
{
    TRACE_STREAM(elementScope, 1, "ELMT: ABORT ! '" << listName << "', error=" << code);
    error = code;
    list.setFailedIndex(self);
    nextIndex = 0;
    newState = READY;
    newSubState = IDLE;
    if (list.runsElements())
        list.halt(CosyList::READY, nullptr);
    EventController::sendError(EVENT_ABORT, 0);
    TRACE_STREAM(elementScope, 1, "....: " << text);
}

std::string ListElement::stateText() const
{
    return std::string(stateName(state)) + " / " + subStateName(subState);
}

void ListElement::appendIndent(std::string& out) const
{
    out.append(static_cast<size_t>(nesting & 0xFFFFFF), '.');
}

void ListElement::dumpLine(std::string& out, const std::string& ending) const
{
    appendIndent(out);
    out += text + " : self=" + std::to_string(self) + ", next=" + std::to_string(next) + ending;
}

int32_t ListElement::readHundredths(TotabSignal& line, uint32_t index)
{
    if (!line.hasArg(index))
        return 0;
    const int64_t hundredths = line.getFixedPoint(index, 0).getRaw64At(2);
    if (hundredths < std::numeric_limits<int32_t>::min() || hundredths > std::numeric_limits<int32_t>::max())
    {
        line.setReplyCode(REPLY_BAD_TIME);
        return 0;
    }
    return static_cast<int32_t>(hundredths);
}
