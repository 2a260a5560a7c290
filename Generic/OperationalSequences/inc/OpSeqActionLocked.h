#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "LockKey.h"
#include "OpSeqActionGeneric.h"

class OpSeqActionSerial;
class OpSeqDeviceGeneric;

// A sequence of sub-actions that runs only while its action owns every lock it names: executed like
// any action, it waits in the locking master's queue until its locks are free, runs its inner serial
// composite under them and comes back with the composite's reply (or RE_DEVICE_LOCKED when it may not
// wait). Used like every action by the thread that holds it.
class OpSeqActionLocked : public OpSeqActionGeneric
{
    TYPED_OBJECT(OpSeqActionLocked)

public:
    explicit OpSeqActionLocked(bool failIfLocked = false, const char* name = "");
    // Deletes the inner composite, unless it is out running (started).
    ~OpSeqActionLocked() override;

    void setOwner(int32_t newOwner, int32_t queuePid) override;
    // The generic image, then failIfLocked, the name, the locks (device, index, name) and the inner
    // composite.
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;
    // Goes to the locking device of the calling block.
    void execute() override;
    // Also the inner composite takes the cookie.
    void setCookie(const OpSeqCookie& cookie) override;
    std::string describe() override;
    std::string printParams(const std::string& indent) override;

    // Adds the lock of the device's element index (0: the whole device); a device that is not
    // lockable panics.
    void addLock(OpSeqDeviceGeneric* device, int32_t index);
    // Appends the sub-action to the inner composite; answers its index.
    int32_t forwardToDevice(OpSeqAction* action);

    // The inner composite goes to the locking device that forwarded the action, to run there; the
    // action is started until the composite has come back (clearStarted).
    void start();
    void clearStarted() { started = false; }
    bool isStarted() const { return started; }
    bool isFailIfLocked() const { return failIfLocked; }
    const std::set<LockKey>& getLocks() const { return locks; }
    const std::string& getName() const { return name; }

private:
    std::set<LockKey> locks;
    OpSeqActionSerial* innerAction;
    bool started = false;
    bool failIfLocked;
    std::string name;
};
