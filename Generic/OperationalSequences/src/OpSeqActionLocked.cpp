/*
 * Gathers actions in an inner serial composite together with the locks they need. Executing sends
 * the whole to the locking device; start then sends the inner composite off in an
 * OpSeqActionMasterLock envelope. Locks and actions are to be added before execution. The inner
 * composite belongs to this action until start, and the started flag records that it has left.
 */
#include "OpSeqActionLocked.h"

#include "Assertion.h"
#include "OpSeqActionMasterLock.h"
#include "OpSeqActionSerial.h"
#include "OpSeqDeviceGeneric.h"
#include "OpSeqDeviceLocking.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(OpSeqActionLocked, OpSeqActionGeneric, SignalType::KIND_SIGNAL, "OpSeqActionLocked",
                    &newTypedObject<OpSeqActionLocked>)

OpSeqActionLocked::OpSeqActionLocked(bool failIfLocked, const char* name)
    : innerAction(new OpSeqActionSerial()), failIfLocked(failIfLocked), name(name != nullptr ? name : "")
{
    // Actions added later take their cookie from the inner composite, so it has to match from the
    // beginning.
    innerAction->setCookie(getCookie());
}

OpSeqActionLocked::~OpSeqActionLocked()
{
    // While started the inner composite is out running and belongs to the device that runs it.
    if (innerAction != nullptr && !started)
        innerAction->free();
}

void OpSeqActionLocked::setOwner(int32_t newOwner, int32_t queuePid)
{
    OpSeqActionGeneric::setOwner(newOwner, queuePid);
    innerAction->setOwner(newOwner, queuePid);
}

// Streams the lock list and then the inner composite as a nested signal. Devices are written as
// addresses, so the locks have a meaning only within the same process.
void OpSeqActionLocked::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    OpSeqActionGeneric::SerializeData(mode, cursor, remaining);
    serializeBool(failIfLocked, mode, cursor, remaining);
    if (mode == MODE_READ)
        name.clear();
    serializeString(name, mode, cursor, remaining);
    auto count = static_cast<uint32_t>(locks.size());
    serializeU32(count, mode, cursor, remaining);
    if (mode == MODE_READ)
    {
        locks.clear();
        // Stops at the first failed read, whatever count the stream announced.
        for (uint32_t i = 0; i < count && !failed(cursor); ++i)
        {
            uint64_t device = 0;
            LockKey key{nullptr, 0, {}};
            serializeU64(device, mode, cursor, remaining);
            serializeI32(key.index, mode, cursor, remaining);
            serializeString(key.name, mode, cursor, remaining);
            key.device = reinterpret_cast<OpSeqDeviceGeneric*>(static_cast<uintptr_t>(device));
            locks.insert(key);
        }
    }
    else
    {
        for (const LockKey& lock : locks)
        {
            // Works on a copy, because the serialize calls take references they may write to and
            // the stored lock is const here.
            LockKey key = lock;
            uint64_t device = reinterpret_cast<uintptr_t>(key.device);
            serializeU64(device, mode, cursor, remaining);
            serializeI32(key.index, mode, cursor, remaining);
            serializeString(key.name, mode, cursor, remaining);
        }
    }
    SigBase* inner = innerAction;
    serializeSignal(inner, mode, cursor, remaining);
    if (mode == MODE_READ)
    {
        innerAction = signalCast<OpSeqActionSerial>(inner);
        // A stream without a serial composite leaves an empty one with the own cookie, so
        // innerAction is not null after a read.
        if (innerAction == nullptr)
        {
            if (inner != nullptr)
                inner->free();
            innerAction = new OpSeqActionSerial();
            innerAction->setCookie(getCookie());
        }
    }
}

void OpSeqActionLocked::execute()
{
    OpSeqActionExecuted::execute();
    OpSeqDeviceLocking::instance()->sendAction(this);
}

// Also reaches the inner composite and through it the actions it holds.
void OpSeqActionLocked::setCookie(const OpSeqCookie& cookie)
{
    OpSeqActionGeneric::setCookie(cookie);
    if (innerAction != nullptr)
        innerAction->setCookie(cookie);
}

std::string OpSeqActionLocked::describe()
{
    return OpSeqActionGeneric::describe() + " Cmd: " + name;
}

std::string OpSeqActionLocked::printParams(const std::string& indent)
{
    return "OpSeqActionLocked" + printState(indent);
}

// The device must be lockable, otherwise this panics. The lock carries the name of this action.
void OpSeqActionLocked::addLock(OpSeqDeviceGeneric* device, int32_t index)
{
    if (!device->isLockable())
        PANIC(("NOT lockable: " + std::string(device->getName())).c_str());
    locks.insert({device, index, name});
}

// Nothing is sent yet: the action is queued in the inner composite, which takes ownership. The
// result is its index, 0 for the first.
int32_t OpSeqActionLocked::forwardToDevice(OpSeqAction* action)
{
    return innerAction->addOpSeqAction(action);
}

void OpSeqActionLocked::start()
{
    auto* envelope = new OpSeqActionMasterLock(innerAction, 0);
    // The same device and process the locked action came from.
    envelope->setConsumer(getConsumer());
    envelope->Send(getAddressee());
    // The envelope now holds innerAction; without this mark the destructor would free it a second
    // time.
    started = true;
}
