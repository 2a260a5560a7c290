#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "OpSeqCookie.h"
#include "OpSeqDevice.h"
#include "SigConsumer.h"

class AbortSignal;
class DeInitSignal;
class EventSignal;
class InitSignal;
class ListSignal;
class OpSeqAction;
class OpSeqDeviceProcess;
class TagDataCmdSig;
class TagEventSig;
class TimePatternSig;
class TotabSignal;

// The base of every job device: a fixed number of channels (independent lines of execution, called
// devices in the panic texts), each with the stack of the action sequence running on it and, behind
// it, the requests of other sequences waiting for it. The device starts and continues the front action
// through doAction, issues sub-actions and takes them back, finishes actions, refuses or queues foreign
// requests, honours channel locks and takes part in the system abort.
//
// A device has no thread: everything runs on the thread of its host process (an OpSeqDeviceProcess or
// another process that hands it the signals named for it).
class OpSeqDeviceGeneric : public OpSeqDevice, public SigConsumer
{
    TYPED_OBJECT(OpSeqDeviceGeneric)

public:
    // One action stored on a channel.
    struct StateEntry
    {
        OpSeqAction* action;
        int32_t state;
        OpSeqAction* returnedAction;
        bool abortRequested;
        // Whether doAction has been called for it; a waiting request has not.
        bool started;
    };

    OpSeqDeviceGeneric(bool queueForeignRequests, uint32_t channelCount, const char* name, bool lockable,
                       bool keepsTotab);
    // Actions still stored are not deleted.
    ~OpSeqDeviceGeneric() override;

    virtual bool handleTimePatternSig(TimePatternSig* signal);
    virtual bool handleTotabSignal(TotabSignal* signal);
    virtual bool handleListSignal(ListSignal* signal);
    virtual void handleTagEventSig(TagEventSig* signal);
    virtual void handleTagDataCmdSig(TagDataCmdSig* signal);
    virtual void handleEvent(EventSignal* signal);
    // Records the calling process as the host.
    virtual void initPhase1(InitSignal* signal);
    virtual void initPhase2(InitSignal* signal);
    virtual void initPhase3(InitSignal* signal);
    virtual void initPhase4(InitSignal* signal);
    virtual void initPhase5(InitSignal* signal);
    virtual void initPhase6(InitSignal* signal);
    virtual void deinitPhase1(DeInitSignal* signal);
    virtual void deinitPhase2(DeInitSignal* signal);
    virtual void deinitPhase3(DeInitSignal* signal);
    virtual void deinitPhase4(DeInitSignal* signal);
    virtual void deinitPhase5(DeInitSignal* signal);
    virtual void deinitPhase6(DeInitSignal* signal);
    // True holds the host's init distribution until continuePostPonedInit.
    virtual bool postponeInit(InitSignal* signal);
    // Waiting requests of other sequences go back aborted; the running sequences are marked.
    virtual void abortStart();
    virtual void abortDone();
    virtual void dumpState();
    virtual bool isLockable();
    virtual bool keepsTotabSignal();
    // The job state machine of the front action of the channel.
    virtual void doAction(uint32_t channel, bool abortRequested) = 0;
    virtual void abortHandler(AbortSignal* signal);
    // Every action that reaches the device: a new request or a returning sub-action.
    virtual void sigHandler(OpSeqAction* action);
    // A new request that the device does not take (it aborts, or the channel is locked): it goes back to
    // its requester with the result code, never having started. A device that has done something for the
    // request before it arrived undoes it here first.
    virtual void refuseRequest(OpSeqAction* action, int32_t resultCode);
    virtual OpSeqAction* getCurrentAction(uint32_t channel);
    virtual OpSeqAction* getReturnedAction(uint32_t channel);
    virtual void deleteReturnedAction(uint32_t channel);
    // Traces the text, reports the error (param -1: the channel) and finishes the front action.
    virtual void finishActionWithError(uint32_t channel, int32_t resultCode, int32_t errorNumber, const char* text,
                                       int32_t param = -1);
    virtual void finishAction(int32_t resultCode, uint32_t channel);
    virtual void executeSubAction(OpSeqAction* action, uint32_t channel);
    // Executes an action whose return is only deleted.
    virtual void executeActionToSelf(OpSeqAction* action);
    virtual int32_t getState(uint32_t channel);
    virtual void setState(int32_t value, uint32_t channel);
    virtual void incState(uint32_t channel);
    virtual void decState(uint32_t channel);

    // The receiving interface: hands the signal to receiveSignal.
    bool consume(SigBase* signal) override;
    // Actions go to sigHandler, every other signal is deleted.
    virtual void receiveSignal(SigBase* signal);
    const char* getName() const { return name.c_str(); }
    bool isAborting() const { return aborting; }
    bool isIdle(uint32_t channel);
    uint32_t getNumStoredActions(uint32_t channel);
    // The returned action when it failed: the failing dependant for a composite.
    OpSeqAction* getFailedReturnedAction(uint32_t channel);
    bool IsLocked(const OpSeqCookie& cookie, uint32_t channel);
    int32_t Lock(const OpSeqCookie& cookie, uint32_t channel);
    int32_t Unlock(const OpSeqCookie& cookie, uint32_t channel);
    void clearAbortingForActiveActionStack(uint32_t channel);
    void continuePostPonedInit();
    void traceDumpStorage();
    OpSeqAction* findReturnedAction(uint32_t typeId, int32_t actionCode, OpSeqAction** previous, uint32_t channel);

    // -1 until INIT phase 1.
    int32_t getHostPid() const { return hostPid; }
    // The device has no host any more (its host process is going while the device lives on), so that a
    // later host may take it.
    void clearHostPid() { hostPid = -1; }
    uint32_t getChannelCount() const { return channelCount; }
    // Where this device's actions are to be sent (Concrete actions: sendToDevice).
    void sendAction(OpSeqAction* action);
    // Used by the host when it asks the device to postpone its init.
    void setPostponedInitHost(OpSeqDeviceProcess* host) { postponedInitHost = host; }

private:
    // The front entry of a channel; null (after the panic of the operation) for a bad or idle channel.
    StateEntry* frontEntry(uint32_t channel, const char* operation);
    bool validChannel(uint32_t channel, const char* panicText);
    // Starts the front action of the channel.
    void startFront(uint32_t channel);

    uint32_t channelCount;
    bool aborting = false;
    bool queueForeignRequests;
    std::string name;
    bool lockable;
    bool keepsTotab;
    std::vector<std::deque<StateEntry>> channels;
    // Written once by the host's thread, read by every process that sends the device an action.
    std::atomic<int32_t> hostPid{-1};
    std::vector<OpSeqCookie> lockCookies;
    OpSeqDeviceProcess* postponedInitHost = nullptr;
};
