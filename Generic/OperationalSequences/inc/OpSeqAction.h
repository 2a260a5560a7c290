#pragma once

#include <cstdint>
#include <string>

#include "OpSeqCookie.h"
#include "SigBase.h"

class TotabSignal;

// One job request of the operational-sequence engine: a signal that the requester fills in and
// executes, that travels to the process hosting the executing device, and that comes back to the
// requester with a result code. On its way back it fires its triggers and events and hands its reply
// signal to the block's event controller. It belongs to exactly one process at a time (requester,
// executing process, requester again); only that process's thread touches it.
class OpSeqAction : public SigBase
{
    TYPED_OBJECT(OpSeqAction)

public:
    // The result codes every device shares; devices number their own above these.
    enum Result : int32_t
    {
        RA_DONE = 0,
        RE_INTERRUPTED = 1,
        RE_ABORTED = 2,
        RE_DEPENDENT_ACTION_FAILED = 3,
        RE_DEVICE_LOCKED = 4,
    };

    // The journey of the action.
    enum Progress : int32_t
    {
        PROGRESS_NEW = 0,
        PROGRESS_EXECUTING = 1,
        PROGRESS_INTERRUPTED = 2,
        PROGRESS_DONE = 3,
        PROGRESS_ABORTED = 4,
        PROGRESS_FAILED = 5,
    };

    OpSeqAction();
    // Deletes a held reply signal.
    ~OpSeqAction() override;

    // The held reply signal moves with the action.
    void setOwner(int32_t newOwner, int32_t queuePid) override;
    // After the header: the cookie, then replyCode, replyInfo, the triggers, eventGroup, the events,
    // param, parent (64 bits: images never leave the program), index and userFlags. Neither the reply
    // signal nor the progress travels.
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

    virtual const char* getResultText();
    // Marks the action executing; concrete classes then address and send it to their device.
    virtual void execute();
    virtual void finish(int32_t resultCode);
    // Fires the notifications of the result and sends the action back to the process that sent it.
    virtual void returnToRequester();
    virtual int32_t getActionCode();
    virtual OpSeqCookie& getCookie();
    // Takes identity and mode of cookie, except that mode 0 leaves an own mode 1 in place.
    virtual void setCookie(const OpSeqCookie& cookie);
    virtual bool isSameCookie(const OpSeqCookie& cookie);
    virtual int32_t getReply();
    virtual void setReply(int32_t code);
    virtual int32_t getReplyInfo();
    virtual void setReplyInfo(int32_t info);
    // The held reply signal, detached; a new empty SyncSignal when none is held.
    virtual SigBase* takeReplySignal();
    virtual void setReplySignal(SigBase* signal);
    virtual int32_t getReplySignalStamp();
    virtual int32_t getDoneTrigger() { return doneTrigger; }
    virtual void setDoneTrigger(int32_t value) { doneTrigger = value; }
    virtual int32_t getAbortTrigger() { return abortTrigger; }
    virtual void setAbortTrigger(int32_t value) { abortTrigger = value; }
    virtual int32_t getErrorTrigger() { return errorTrigger; }
    virtual void setErrorTrigger(int32_t value) { errorTrigger = value; }
    virtual int32_t getDoneEvent() { return doneEvent; }
    virtual void setDoneEvent(int32_t value) { doneEvent = value; }
    virtual int32_t getAbortEvent() { return abortEvent; }
    virtual void setAbortEvent(int32_t value) { abortEvent = value; }
    virtual int32_t getFailEvent() { return failEvent; }
    virtual void setFailEvent(int32_t value) { failEvent = value; }
    virtual int32_t getErrorEvent() { return errorEvent; }
    virtual void setErrorEvent(int32_t value) { errorEvent = value; }
    virtual int32_t getParam() { return param; }
    virtual void setParam(int32_t value) { param = value; }
    virtual void* getParent() { return parent; }
    virtual void setParent(void* value) { parent = value; }
    virtual int32_t getIndex() { return index; }
    virtual void setIndex(int32_t value) { index = value; }
    virtual uint32_t getUserFlags() { return userFlags; }
    virtual void setUserFlags(uint32_t bits) { userFlags |= bits; }
    virtual void clearUserFlags(uint32_t bits) { userFlags &= ~bits; }
    virtual void resetUserFlags(uint32_t) { userFlags = 0; }
    // The type name, with " [Atomic]" for an atomic sequence.
    virtual std::string describe();
    virtual std::string printParams(const std::string& indent) = 0;
    virtual std::string printState(const std::string& indent);
    // A copy through the serialised image; null when the copy is of another class.
    virtual OpSeqAction* cloneAction();
    virtual int32_t getEventGroup() { return eventGroup; }
    virtual void setEventGroup(int32_t value) { eventGroup = value; }

    // The end of every concrete execute: the action goes to the receiver object in the process hostPid.
    // A device without a host yet (hostPid -1 or 0) would drop the action and leave its requester
    // waiting, so the action comes back at once with RE_ABORTED and a trace line naming the device.
    void sendToDevice(int32_t hostPid, SigConsumer* receiver, const char* deviceName);

    void setAtomic();
    void setAtomicRunning();

    int32_t getProgress() const { return progress; }

    // The common text of a result code; "NO_TEXT_DEFINED" for the others.
    static const char* commonResultText(int32_t code);

protected:
    // For the destructor of an action that answers its command when its job ends: a command the action
    // still holds (it goes before its end, dropped with its locked action by an abort, say) is answered
    // now with the action's reply, aborted when it has none, so that the controller does not wait for
    // it without end. Nothing for none.
    void answerUnended(TotabSignal* command);

    // The copy as class T; a copy of another class is freed and the answer is null.
    template <class T>
    static T* castClone(SigBase* copy)
    {
        T* action = signalCast<T>(copy);
        if (action == nullptr && copy != nullptr)
            copy->free();
        return action;
    }

private:
    // The trigger and events of a result, through the block or the group forms.
    void notify();

    OpSeqCookie cookie;
    int32_t replyCode = 0;
    int32_t replyInfo = 0;
    SigBase* replySignal = nullptr;
    int32_t doneTrigger = 0;
    int32_t abortTrigger = 0;
    int32_t errorTrigger = 0;
    int32_t eventGroup = 0;
    int32_t doneEvent = 0;
    int32_t abortEvent = 0;
    int32_t failEvent = 0;
    int32_t errorEvent = 0;
    int32_t param = 0;
    void* parent = nullptr;
    int32_t index = 0;
    uint32_t userFlags = 0;
    int32_t progress = PROGRESS_NEW;
};
