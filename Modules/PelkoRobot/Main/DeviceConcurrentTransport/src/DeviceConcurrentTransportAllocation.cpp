/*
 * Handles requests to allocate, release or reset access to the transport, in a device separate
 * from the one that runs the transport jobs. Handles, holder, wait list and command handles live
 * in DeviceConcurrentTransport and are changed through its methods. handleTotabSignal answers
 * queries on the spot and turns the other commands it knows into jobs. Such a job passes through
 * doAction, actionAllocation and finishAction, and sigHandler answers the command once the job is
 * no longer executing.
 */
#include "DeviceConcurrentTransportAllocation.h"

#include "ConcurrTrnspAct_Allocate.h"
#include "ConcurrTrnspAllocationGranted.h"
#include "DeviceConcurrentTransport.h"
#include "DeviceConcurrentTransportTrace.h"
#include "TotabSignal.h"
#include "Trace.h"

DeviceConcurrentTransportAllocation& DeviceConcurrentTransportAllocation::instance()
{
    static DeviceConcurrentTransportAllocation device;
    return device;
}

// Fetching the transport here means it is constructed first, so C++ destroys it after this device
// and the reference stays valid.
DeviceConcurrentTransportAllocation::DeviceConcurrentTransportAllocation()
    : OpSeqDeviceGeneric(false, 1, DEVICE_NAME, false, true), transport(DeviceConcurrentTransport::instance())
{
}

DeviceConcurrentTransportAllocation::~DeviceConcurrentTransportAllocation() = default;

// Returns true when the command was taken over and false to leave it, unanswered, with the caller.
// Queries always get reply 0.
bool DeviceConcurrentTransportAllocation::handleTotabSignal(TotabSignal* signal)
{
    const int32_t key = DeviceConcurrentTransport::clientKey(*signal);
    switch (signal->getToken())
    {
    case TOKEN_ALLOC_QUERY:
    case TOKEN_ALLOC_QUERY_LONG:
        // Compares with the client that allocated by command, not with holderPID, so a holder that
        // got its handles only from jobs reads 0 here.
        signal->setInt(key == transport.commandClientKey ? 1 : 0, 0, 0);
        signal->setInt(static_cast<int32_t>(transport.handles.size()), 1, 0);
        if (signal->getToken() == TOKEN_ALLOC_QUERY_LONG)
            signal->setStr(transport.holderClientID.c_str(), 2, 0);
        DeviceConcurrentTransport::answerCommand(signal, 0);
        return true;
    case TOKEN_CLIENT_ID_QUERY:
        signal->setStr(transport.queryAndRegisterClientID(key, "", false).c_str(), 0, 0);
        transport.queryAndRegisterClientECGroup(key, 0, false);
        DeviceConcurrentTransport::answerCommand(signal, 0);
        return true;
    case TOKEN_ALLOC:
        startCommandJob(signal, new ConcurrTrnspAct_Allocate(ConcurrTrnspAct_Allocate::JOB_ALLOCATE, 0, false, -1, key));
        return true;
    case TOKEN_DEALLOC:
    case TOKEN_ALLOC_RESET:
    {
        const int32_t job = signal->getToken() == TOKEN_DEALLOC ? ConcurrTrnspAct_Allocate::JOB_RELEASE
                                                                 : ConcurrTrnspAct_Allocate::JOB_RESET;
        // No handle is read from the command; the client's newest command handle is used, or 0 if
        // it has none.
        auto* action = new ConcurrTrnspAct_Allocate(job, transport.commandHandle(key), false, -1, -1);
        action->ClientPID_Alternative = key;
        startCommandJob(signal, action);
        return true;
    }
    default:
        return false;
    }
}

void DeviceConcurrentTransportAllocation::startCommandJob(TotabSignal* command, ConcurrTrnspAct_Allocate* action)
{
    // The job carries the command until answerCommandJob takes it out, so the sender gets its
    // answer only with the result.
    action->setCommand(command);
    action->setDoneEvent(DeviceConcurrentTransport::PELKO_ROBOT_CMD_DONE);
    action->setAbortEvent(DeviceConcurrentTransport::PELKO_ROBOT_CMD_ABORTED);
    executeActionToSelf(action);
}

void DeviceConcurrentTransportAllocation::handleEvent(EventSignal*) {}

void DeviceConcurrentTransportAllocation::abortStart() {}

void DeviceConcurrentTransportAllocation::abortDone() {}

void DeviceConcurrentTransportAllocation::doAction(uint32_t channel, bool)
{
    auto* action = signalCast<ConcurrentTransportAction>(getCurrentAction(channel));
    if (action != nullptr && action->fresh)
    {
        transport.stampClientID(*action);
        action->fresh = false;
    }
    auto* allocation = signalCast<ConcurrTrnspAct_Allocate>(action);
    if (allocation == nullptr)
    {
        if (getCurrentAction(channel) != nullptr)
            PANIC("unknown action");
        return;
    }
    actionAllocation(*allocation, channel);
}

// Completes the job in one pass, without a sub-action. A Job value not listed here is treated as a
// query, which only reports the holder.
void DeviceConcurrentTransportAllocation::actionAllocation(ConcurrTrnspAct_Allocate& action, uint32_t channel)
{
    TRACE_STREAM(deviceConcurrentTransportAllocationTrace, 1,
                 "DeviceConcurrentTransportAllocation::actionAllocation()");
    const int32_t requester = action.clientKey();
    action.requesterPID = requester;
    // Called after the change, so the action shows the new state: a second allocation reports 2
    // handles, and a release that let a waiting client in reports that client with 1.
    auto takeHolder = [&] {
        action.holderClientID = transport.holderClientID;
        action.handleCount = static_cast<int32_t>(transport.handles.size());
    };
    switch (action.Job)
    {
    case ConcurrTrnspAct_Allocate::JOB_ALLOCATE:
    {
        TRACE_STREAM(deviceConcurrentTransportAllocationTrace, 1, " Alloc:");
        int32_t handle = 0;
        const int32_t result = transport.allocateAndIssueHandle(requester, handle);
        action.issuedHandle = handle;
        takeHolder();
        // The limit concerns the holder itself, so the request is not queued and the event is set
        // even with SilentDenial.
        if (result == DeviceConcurrentTransport::PELKO_ROBOT_ALLOCATION_LIMIT)
            action.setErrorEvent(result);
        else if (result == DeviceConcurrentTransport::PELKO_ROBOT_ALLOCATION_FAILED)
        {
            const bool queued = action.NotifyPID != -1;
            if (queued)
            {
                const std::string id = transport.queryAndRegisterClientID(requester, "", false);
                const int32_t group = transport.queryAndRegisterClientECGroup(requester, 0, false);
                // When the transport becomes free, removeAllocationHandle fills in the handle and
                // sends this signal to NotifyPID.
                transport.appendToWaitList(new ConcurrTrnspAllocationGranted(requester, action.NotifyPID, id, group, 0));
                TRACE_STREAM(deviceConcurrentTransportAllocationTrace, 1,
                             "DeviceConcurrentTransport: Currently allocated, push client=" << id << " in wait list.");
            }
            // A queued client still gets the refusal as reply, but no error event, since its grant
            // can follow later.
            action.setErrorEvent(action.SilentDenial || queued ? 0 : result);
        }
        finishAction(result, channel);
        return;
    }
    case ConcurrTrnspAct_Allocate::JOB_RELEASE:
    case ConcurrTrnspAct_Allocate::JOB_RESET:
    {
        const bool removeAll = action.Job == ConcurrTrnspAct_Allocate::JOB_RESET;
        TRACE_STREAM(deviceConcurrentTransportAllocationTrace, 1, (removeAll ? " ResetAlloc:" : " DeAlloc:"));
        if (!transport.removeAllocationHandle(action.handle, removeAll))
        {
            // SilentDenial suppresses only the event; the reply still reports the failure.
            action.setErrorEvent(action.SilentDenial ? 0 : DeviceConcurrentTransport::PELKO_ROBOT_DEALLOCATION_FAILED);
            finishAction(DeviceConcurrentTransport::PELKO_ROBOT_DEALLOCATION_FAILED, channel);
            return;
        }
        takeHolder();
        finishAction(OpSeqAction::RA_DONE, channel);
        return;
    }
    default:
        TRACE_STREAM(deviceConcurrentTransportAllocationTrace, 1, " Query:");
        takeHolder();
        finishAction(OpSeqAction::RA_DONE, channel);
        return;
    }
}

void DeviceConcurrentTransportAllocation::finishAction(int32_t resultCode, uint32_t channel)
{
    TRACE_STREAM(deviceConcurrentTransportAllocationTrace, 1,
                 "DeviceConcurrentTransportAllocation::finishAction()\n" << transport.allocationStateText());
    if (auto* action = signalCast<ConcurrentTransportAction>(getCurrentAction(channel)))
    {
        // Set before logJob, which reads the reply from the action. The command is not answered
        // here but in sigHandler.
        action->setReply(resultCode);
        transport.logJob(*action);
        TRACE_STREAM(deviceConcurrentTransportAllocationTrace, 1,
                     "Finished: JobID=" << action->JobID << ", Reply=" << resultCode);
    }
    OpSeqDeviceGeneric::finishAction(resultCode, channel);
}

// Answers only jobs whose parent is this device and that are no longer executing, and does so
// before the base class receives the action.
void DeviceConcurrentTransportAllocation::sigHandler(OpSeqAction* action)
{
    auto* allocation = signalCast<ConcurrTrnspAct_Allocate>(action);
    if (allocation != nullptr && allocation->getParent() == static_cast<void*>(this) &&
        allocation->getProgress() != OpSeqAction::PROGRESS_EXECUTING)
        answerCommandJob(*allocation);
    OpSeqDeviceGeneric::sigHandler(action);
}

// Keeps the command handles in step with the handle list, and only on reply 0. With 1000 and 1001
// stacked, a release drops 1001 and leaves 1000 for the next one, while a reset empties the stack.
// A job without a command needs no answer.
void DeviceConcurrentTransportAllocation::answerCommandJob(ConcurrTrnspAct_Allocate& action)
{
    TotabSignal* command = action.takeCommand();
    if (command == nullptr)
        return;
    const int32_t reply = action.getReply();
    const int32_t token = command->getToken();
    if (reply == 0)
    {
        if (token == TOKEN_ALLOC)
            transport.pushCommandHandle(action.ClientPID_Alternative, action.issuedHandle);
        else if (token == TOKEN_DEALLOC)
            transport.popCommandHandle(false);
        else if (token == TOKEN_ALLOC_RESET)
            transport.popCommandHandle(action.Job == ConcurrTrnspAct_Allocate::JOB_RESET);
    }
    if (token == TOKEN_ALLOC || token == TOKEN_DEALLOC)
        command->setInt(action.handleCount, 0, 0);
    DeviceConcurrentTransport::answerCommand(command, reply);
}
