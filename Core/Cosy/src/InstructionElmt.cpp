#include "InstructionElmt.h"

#include "CosyList.h"
#include "DiagBuffer.h"
#include "EventController.h"
#include "Mutex.h"
#include "OSUtilProcessInfo.h"
#include "SyncSignal.h"
#include "TotabSignal.h"
#include "Trace.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace
{
TraceScope iparScope("CosyElemIpar");
TraceScope iseqScope("CosyElemIseq");

// Argument positions of an instruction element line.
constexpr uint32_t ARG_WAIT = 1;
constexpr uint32_t ARG_INSTRUCTION = 2;
constexpr uint32_t ARG_SYNC = 3;

struct DiagTable
{
    Mutex lock;
    std::map<int32_t, DiagBuffer*> byBlock GUARDED_BY(lock);
};

DiagTable& diagTable()
{
    static DiagTable table;
    return table;
}
}  // namespace

// The buffer is the block's: the lists that enter into it are processes of their own.
void InstructionElmt::registerDiagBuffer(DiagBuffer* buffer)
{
    DiagTable& table = diagTable();
    MutexLock guard(table.lock);
    table.byBlock.emplace(OSUtil::GetCurrentBlock(), buffer);
}

void InstructionElmt::unregisterDiagBuffer()
{
    DiagTable& table = diagTable();
    MutexLock guard(table.lock);
    table.byBlock.erase(OSUtil::GetCurrentBlock());
}

DiagBuffer* InstructionElmt::findDiagBuffer()
{
    DiagTable& table = diagTable();
    MutexLock guard(table.lock);
    const auto found = table.byBlock.find(OSUtil::GetCurrentBlock());
    return found != table.byBlock.end() ? found->second : nullptr;
}

InstructionElmt::InstructionElmt(TraceScope& kindScope) : scope(kindScope) {}
InstructionElmt::~InstructionElmt() = default;

bool InstructionElmt::setup(TotabSignal& line)
{
    const bool named = ListElement::setup(line);
    waitTime = readHundredths(line, ARG_WAIT);
    if (line.hasArg(ARG_INSTRUCTION))
        instruction.reset(line.cloneInstr(ARG_INSTRUCTION, 0));
    const int32_t sync = line.hasArg(ARG_SYNC) ? line.getInt(ARG_SYNC, 0) : 0;
    setSyncs(&sync, 1);
    activeSync = 0;
    return named && instruction != nullptr;
}

int32_t InstructionElmt::execute(CosyList& list)
{
    error = 0;
    int32_t nextIndex = self;
    int32_t newState = state;
    int32_t newSubState = subState;
    bool proceed = false;
    if (state == READY && subState == IDLE)
    {
        TRACE_STREAM(scope, 1, "ELMT:" << listName << ":" << text);
        proceed = waitTime == 0;
        if (!proceed)
        {
            // The instruction goes when the list's clock reads the wait time.
            TRACE_STREAM(scope, 1, "....: wait for " << waitTime << " seconds (2 decimal places)");
            list.clockRequest(waitTime, list.getClockId(), true, 0);
            newState = WAITING;
            newSubState = REPLY;
        }
    }
    else if (state == EXECUTING && subState < TOUT)
        proceed = true;
    else if (state != WAITING)
        abortList(list, nextIndex, newState, newSubState, 1);
    if (proceed)
    {
        switch (newSubState)
        {
        case WCKL_ABORTED: {
            char event[64];
            std::snprintf(event, sizeof event, "RE %i / ", static_cast<int>(reportedError));
            TRACE_STREAM(scope, 1, "....: EV-Event :" << event << text);
            EventController::sendEvent('V', EVENT_CLOCK_ABORTED, 0);
            [[fallthrough]];
        }
        case IDLE:
            sendInstruction(list);
            newState = WAITING;
            newSubState = REPLY;
            break;
        case AVAILABLE:
            newState = READY;
            newSubState = IDLE;
            nextIndex = next;
            break;
        default: abortList(list, nextIndex, newState, newSubState, 1); break;
        }
    }
    state = newState;
    subState = newSubState;
    TRACE_STREAM(scope, 1, "....: next state '" << stateText() << "' successor " << nextIndex);
    return nextIndex;
}

void InstructionElmt::sendInstruction(CosyList& list)
{
    auto* copy = static_cast<TotabSignal*>(instruction->clone());
    if (destination == 0)
        destination = copy->getAddressee();
    activeSync = getSync(0);
    prepareSync(list);
    if (activeSync != 0)
        copy->setSyncSignal(new SyncSignal(true, activeSync, list.getAnalysisStamp()));
    TRACE_STREAM(scope, 1, "....: sending instruction '" << copy->getInstruction() << "'");
    copy->setCuId(LIST_CU_ID);
    if (list.getAnalysisStamp() != 0)
        copy->setOriginAnalysis();
    else
        copy->setOriginInternal();
    copy->Send(destination);
}

void InstructionElmt::traceReply(TotabSignal& reply) const
{
    TRACE_STREAM(scope, 1, "ELMT:" << listName << ":" << text << " - Command reply = "
                                              << reply.getReplyCode() << ", ack=" << reply.getAck());
    TRACE_STREAM(scope, 1, "....: act state = " << stateText());
}

void InstructionElmt::forwardCompletion(TotabSignal& reply)
{
    if (SyncSignal* sync = reply.takeSyncSignalIfAny())
        sync->Send(0);
}

void InstructionElmt::checkAcknowledge(const CosyList& list, TotabSignal& reply) const
{
    if (reply.getAck() != 0)
        return;
    char row[64];
    std::snprintf(row, sizeof row, "RE %i / ", static_cast<int>(reply.getReplyCode()));
    if (DiagBuffer* buffer = findDiagBuffer())
        buffer->enter("%s", (row + text).c_str());
    EventController::sendEvent('V', EVENT_BAD_ACK, static_cast<int32_t>(std::strtol(listName.c_str(), nullptr, 10)));
    if (list.getAnalysisStamp() != 0 && reply.getErrorEvent() != 0)
        EventController::sendError(reply.getErrorEvent(),
                                   reply.getErrorEventParam() != 0 ? reply.getErrorEventParam() : reply.getReplyCode());
}

void InstructionElmt::dump(std::string& out) const
{
    dumpLine(out);
}

IparElmt::IparElmt() : InstructionElmt(iparScope) {}

void IparElmt::totabReply(CosyList& list, TotabSignal& reply)
{
    traceReply(reply);
    if (state != WAITING)
    {
        subState = ERROR;
        error = 1;
        state = EXECUTING;
    }
    else if (subState == REPLY)
    {
        subState = AVAILABLE;
        state = EXECUTING;
        forwardCompletion(reply);
        error = 0;
        checkAcknowledge(list, reply);
    }
    TRACE_STREAM(scope, 1, "....: next state '" << stateText() << "'");
}

IseqElmt::IseqElmt() : InstructionElmt(iseqScope) {}

void IseqElmt::prepareSync(CosyList& list)
{
    if ((activeSync & 0xFFFFF) == 0)
        activeSync = list.privateSync();
    TRACE_STREAM(scope, 1, "....: prepare to wait for sync '" << activeSync << "'");
    list.awaitSyncs({activeSync});
}

void IseqElmt::totabReply(CosyList& list, TotabSignal& reply)
{
    traceReply(reply);
    if (state != WAITING)
    {
        subState = ERROR;
        error = 1;
        state = EXECUTING;
    }
    else if (subState == REPLY)
    {
        subState = AWAITSYNC;
        forwardCompletion(reply);
        error = 0;
        checkAcknowledge(list, reply);
    }
    else if (subState == SYNC_AVAILABLE_WAIT_FOR_REPLY)
    {
        state = EXECUTING;
        subState = AVAILABLE;
        error = 0;
    }
    TRACE_STREAM(scope, 1, "....: next state '" << stateText() << "'");
}

void IseqElmt::syncAvailable(bool available, int32_t sync)
{
    TRACE_STREAM(scope, 1, "ELMT: - :" << text << " - sync " << sync << " AVAILABLE ! ");
    TRACE_STREAM(scope, 1, "....: act state = " << stateText());
    if (!available || state != WAITING)
        return;
    if (subState == AWAITSYNC)
    {
        state = EXECUTING;
        subState = AVAILABLE;
        error = 0;
    }
    else if (subState == REPLY)
    {
        subState = SYNC_AVAILABLE_WAIT_FOR_REPLY;
        error = 0;
    }
    else
    {
        state = EXECUTING;
        subState = ERROR;
        error = 1;
    }
    TRACE_STREAM(scope, 1, "....: next state '" << stateText() << "'");
}
