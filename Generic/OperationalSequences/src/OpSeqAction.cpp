/*
 * Carries one operation from its requester to a device and back, with its reply and the triggers
 * and events that announce its end. Executing marks it as running and presets the reply to
 * RA_DONE; a subclass then sends it to a device, and finish stores the final code and sends it
 * home. On the way back notify reports the result by trigger and event, and a waiting reply signal
 * is released. The cookie ties the action to its sequence and holds the atomic mode. Once sent,
 * the action must not be touched by the sending code.
 */
#include "OpSeqAction.h"

#include "EventController.h"
#include "OpSeqActionExecuted.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "OpSeqNotification.h"
#include "SignalType.h"
#include "SyncSignal.h"
#include "TotabSignal.h"
#include "Trace.h"

#include <sstream>

TYPED_OBJECT_DEFINE(OpSeqAction, SigBase, SignalType::KIND_SIGNAL, "OpSeqAction")

namespace
{
TraceScope actionExecScope("OpSeqActionExec");
}  // namespace

OpSeqAction::OpSeqAction() = default;

OpSeqAction::~OpSeqAction()
{
    if (replySignal != nullptr)
        replySignal->free();
}

// The attached reply signal changes owner together with the action, since it travels inside it and
// is freed by the action's destructor.
void OpSeqAction::setOwner(int32_t newOwner, int32_t queuePid)
{
    if (replySignal != nullptr)
        replySignal->setOwner(newOwner, queuePid);
    SigBase::setOwner(newOwner, queuePid);
}

// One method serves all passes, so the order of the fields is the stream format and must be the
// same for reading and writing. Neither progress nor the reply signal is part of it.
void OpSeqAction::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    SigBase::SerializeData(mode, cursor, remaining);
    cookie.SerializeData(mode, cursor, remaining);
    serializeI32(replyCode, mode, cursor, remaining);
    serializeI32(replyInfo, mode, cursor, remaining);
    serializeI32(doneTrigger, mode, cursor, remaining);
    serializeI32(abortTrigger, mode, cursor, remaining);
    serializeI32(errorTrigger, mode, cursor, remaining);
    serializeI32(eventGroup, mode, cursor, remaining);
    serializeI32(doneEvent, mode, cursor, remaining);
    serializeI32(abortEvent, mode, cursor, remaining);
    serializeI32(failEvent, mode, cursor, remaining);
    serializeI32(errorEvent, mode, cursor, remaining);
    serializeI32(param, mode, cursor, remaining);
    // The parent goes through the stream as a plain 64-bit address, which has a meaning only in
    // the process that wrote it. It is converted back in a read pass alone.
    uint64_t parentWord = reinterpret_cast<uintptr_t>(parent);
    serializeU64(parentWord, mode, cursor, remaining);
    if (mode == MODE_READ)
        parent = reinterpret_cast<void*>(static_cast<uintptr_t>(parentWord));
    serializeI32(index, mode, cursor, remaining);
    serializeU32(userFlags, mode, cursor, remaining);
}

const char* OpSeqAction::commonResultText(int32_t code)
{
    switch (code)
    {
    case RA_DONE:
        return "RA_DONE";
    case RE_INTERRUPTED:
        return "RE_INTERRUPTED";
    case RE_ABORTED:
        return "RE_ABORTED";
    case RE_DEPENDENT_ACTION_FAILED:
        return "RE_DEPENDENT_ACTION_FAILED";
    default:
        return "NO_TEXT_DEFINED";
    }
}

const char* OpSeqAction::getResultText()
{
    return commonResultText(replyCode);
}

// Subclasses call this first and send afterwards. RA_DONE is preset here, so a device has to set a
// code only when something went wrong.
void OpSeqAction::execute()
{
    progress = PROGRESS_EXECUTING;
    TRACE_STREAM(actionExecScope, 1, ">> " << describe());
    setConsumer(nullptr);
    setReply(RA_DONE);
}

void OpSeqAction::finish(int32_t resultCode)
{
    setReply(resultCode);
    returnToRequester();
}

// Sorts the reply into done, aborted or failed; a code other than RA_DONE and RE_ABORTED counts as
// failed. An id of 0 means that nothing is to be sent. With reply RE_DEPENDENT_ACTION_FAILED,
// errorTrigger 4, errorEvent 5 and failEvent 7, trigger 4 goes out first, then error 5, then event
// 7.
void OpSeqAction::notify()
{
    int32_t trigger = 0;
    if (replyCode == RA_DONE)
    {
        progress = PROGRESS_DONE;
        trigger = doneTrigger;
    }
    else if (replyCode == RE_ABORTED)
    {
        progress = PROGRESS_ABORTED;
        trigger = abortTrigger;
    }
    else
    {
        progress = PROGRESS_FAILED;
        trigger = errorTrigger;
    }
    if (trigger != 0)
        OpSeqNotification::sendTrigger(eventGroup, trigger);
    if (progress == PROGRESS_DONE && doneEvent != 0)
        OpSeqNotification::sendEvent(eventGroup, 'V', doneEvent, param);
    if (progress == PROGRESS_ABORTED && abortEvent != 0)
        OpSeqNotification::sendEvent(eventGroup, 'V', abortEvent, param);
    if (progress == PROGRESS_FAILED)
    {
        if (errorEvent != 0)
            OpSeqNotification::sendError(eventGroup, errorEvent, param);
        if (failEvent != 0)
            OpSeqNotification::sendEvent(eventGroup, 'V', failEvent, param);
    }
}

void OpSeqAction::returnToRequester()
{
    // An interrupted action has not ended: no trigger or event is sent, and the reply signal stays
    // attached for a later return.
    if (replyCode == RE_INTERRUPTED)
    {
        progress = PROGRESS_INTERRUPTED;
        TRACE_STREAM(actionExecScope, 1, "### INTERRUPTED ### - " << describe());
    }
    else
    {
        notify();
        if (replySignal != nullptr)
            EventController::sendSignalToEventController(takeReplySignal());
        // Traced before the send, because afterwards the receiver may already be using or freeing
        // the action.
        TRACE_STREAM(actionExecScope, 1,
                     "<< " << describe() << " Rly: " << replyCode << " - " << getResultText());
    }
    // The reply consumer is used up by this return; it is cleared so that it cannot direct a later
    // one.
    setConsumer(getReplyConsumer());
    setReplyConsumer(nullptr);
    OSUtil::Send(this, getSender());
}

void OpSeqAction::sendToDevice(int32_t hostPid, SigConsumer* receiver, const char* deviceName)
{
    // A pid of 0 or -1 means that the device has no process to receive the action, so it is
    // answered at once as aborted.
    if (hostPid == 0 || hostPid == -1)
    {
        TRACE_STREAM(actionExecScope, 1,
                     "OpSeqAction::execute(): device " << deviceName << " has no host, " << describe() << " aborted");
        // The action was never sent on this path, so the current process is entered as sender;
        // returnToRequester sends to that pid.
        setSender(OSUtil::GetCurrentPid());
        // It comes back as a returned action, not as a request that has just been executed: a device
        // that receives it must continue the parent's sequence with it.
        if (auto* executed = signalCast<OpSeqActionExecuted>(this))
            executed->takeJustExecuted();
        finish(RE_ABORTED);
        return;
    }
    setConsumer(receiver);
    OSUtil::Send(this, hostPid);
}

int32_t OpSeqAction::getActionCode()
{
    return -100;
}

OpSeqCookie& OpSeqAction::getCookie()
{
    return cookie;
}

// Takes over the other cookie but keeps an atomic mark against a normal one. Own mode MODE_ATOMIC
// and incoming MODE_NORMAL give the incoming identity with MODE_ATOMIC; an incoming
// MODE_ATOMIC_RUNNING is taken as it is.
void OpSeqAction::setCookie(const OpSeqCookie& other)
{
    const int32_t ownMode = cookie.getMode();
    cookie = other;
    if (other.getMode() == OpSeqCookie::MODE_NORMAL && ownMode == OpSeqCookie::MODE_ATOMIC)
        cookie.setMode(OpSeqCookie::MODE_ATOMIC);
}

bool OpSeqAction::isSameCookie(const OpSeqCookie& other)
{
    return cookie.isSame(other);
}

int32_t OpSeqAction::getReply()
{
    return replyCode;
}

void OpSeqAction::setReply(int32_t code)
{
    replyCode = code;
}

int32_t OpSeqAction::getReplyInfo()
{
    return replyInfo;
}

void OpSeqAction::setReplyInfo(int32_t info)
{
    replyInfo = info;
}

// Hands the reply signal over to the caller and never returns null: without an attached signal a
// new SyncSignal is made.
SigBase* OpSeqAction::takeReplySignal()
{
    SigBase* taken = replySignal;
    replySignal = nullptr;
    if (taken == nullptr)
        taken = new SyncSignal(true, 0, 0);
    return taken;
}

// The action owns the signal from here on; one attached earlier is freed.
void OpSeqAction::setReplySignal(SigBase* signal)
{
    if (replySignal != nullptr)
        replySignal->free();
    replySignal = signal;
}

// Yields 0 when the reply signal is not a SyncSignal.
int32_t OpSeqAction::getReplySignalStamp()
{
    if (SyncSignal* sync = signalCast<SyncSignal>(replySignal))
        return sync->getAnalysisStamp();
    return 0;
}

std::string OpSeqAction::describe()
{
    std::string text = getType().getName();
    if (cookie.getMode() == OpSeqCookie::MODE_ATOMIC || cookie.getMode() == OpSeqCookie::MODE_ATOMIC_RUNNING)
        text += " [Atomic]";
    return text;
}

std::string OpSeqAction::printState(const std::string&)
{
    std::ostringstream line;
    line << describe() << ", reply " << replyCode << ", cookie " << cookie.getModuleId() << "-"
         << cookie.getCreationTime() << "-" << cookie.getSequenceNumber() << "-"
         << static_cast<uint32_t>(cookie.getMode());
    // Ids of 0 are left out of the line. The casts print them unsigned, so a trigger of -1 appears
    // as 4294967295.
    if (doneTrigger != 0)
        line << ", donetrigger " << static_cast<uint32_t>(doneTrigger);
    if (errorTrigger != 0)
        line << ", errortrigger " << static_cast<uint32_t>(errorTrigger);
    if (doneEvent != 0)
        line << ", doneevent " << static_cast<uint32_t>(doneEvent);
    if (errorEvent != 0)
        line << ", errorevent " << static_cast<uint32_t>(errorEvent);
    if (doneEvent != 0 || errorEvent != 0)
        line << ", param " << static_cast<uint32_t>(param);
    if (parent != nullptr)
        line << ", parent " << reinterpret_cast<uintptr_t>(parent) << ", index " << static_cast<uint32_t>(index);
    line << ", UserFlag " << static_cast<int32_t>(userFlags) << ", this " << static_cast<const void*>(this);
    return line.str();
}

OpSeqAction* OpSeqAction::cloneAction()
{
    return castClone<OpSeqAction>(clone());
}

// The mode is set directly and then passed through setCookie, which composite and locked actions
// extend to the actions they hold. The copy keeps setCookie from assigning the cookie to itself.
void OpSeqAction::setAtomic()
{
    cookie.setMode(OpSeqCookie::MODE_ATOMIC);
    const OpSeqCookie own = cookie;
    setCookie(own);
}

void OpSeqAction::setAtomicRunning()
{
    cookie.setMode(OpSeqCookie::MODE_ATOMIC_RUNNING);
    const OpSeqCookie own = cookie;
    setCookie(own);
}

// Answers a command whose action did not reach a proper end, so the command never gets RA_DONE.
// Since execute presets RA_DONE, that value says nothing here and is replaced by RE_ABORTED;
// another reply is passed on. A null command is ignored.
void OpSeqAction::answerUnended(TotabSignal* command)
{
    if (command == nullptr)
        return;
    command->setReplyCode(getReply() != RA_DONE ? getReply() : RE_ABORTED);
    command->setAck(0);
    command->ReturnToSender();
}
