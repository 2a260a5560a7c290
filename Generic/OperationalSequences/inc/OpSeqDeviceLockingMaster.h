#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "LockKey.h"
#include "OpSeqCookie.h"
#include "OpSeqDeviceGeneric.h"

class OpSeqAction;
class OpSeqActionLocked;

// The one arbiter of device locks in the program: it queues the locked actions of every block, takes
// an action's locks in key order when they are free, starts its inner composite, and when the
// composite has come back releases the locks and hands the action back with the composite's reply.
// It lives in the first device process built with locking; other blocks reach it only through
// envelopes. Its table and queue are touched only on its host's thread.
class OpSeqDeviceLockingMaster : public OpSeqDeviceGeneric
{
public:
    // Queued actions are deleted.
    ~OpSeqDeviceLockingMaster() override;

    void receiveSignal(SigBase* signal) override;
    // Also wakes the locking devices that hold actions for the master.
    void initPhase1(InitSignal* signal) override;
    void dumpState() override;
    void doAction(uint32_t channel, bool abortRequested) override;

    void setDeviceHasBeenAdded();
    bool hasDeviceBeenAdded() const { return deviceHasBeenAdded; }
    // The host process goes: the master can be hosted again, and what it kept for that host's time is
    // given up (its requesters are gone with the cores); the inner sequences of started actions stay
    // with the devices that run them.
    void leaveHost();

    OpSeqActionLocked* findLockAction(const OpSeqCookie& cookie);
    bool applyLocks(OpSeqActionLocked* action);
    void runActions();
    void removeLocks(OpSeqAction* returned);
    void returnToLocking(OpSeqAction* action, int32_t result);
    static void appendLockName(std::string& text, const char* deviceName, int32_t index);

    // The program's master, made on first use.
    static OpSeqDeviceLockingMaster* instance();

private:
    // Only instance makes the master: one in the program.
    OpSeqDeviceLockingMaster();

    // Releases every lock the action holds (removing its entries from the table).
    void releaseLocks(OpSeqActionLocked* action, bool trace);

    std::map<LockKey, OpSeqCookie> lockTable;
    std::deque<OpSeqActionLocked*> actionQueue;
    bool deviceHasBeenAdded = false;
};
