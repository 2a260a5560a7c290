/*
 * Serves as an envelope that takes another action and a result to the master locking device. It
 * owns its item until takeActionItem removes it, and a new item can be attached only when it is
 * empty.
 */
#include "OpSeqActionMasterLock.h"

#include "Assertion.h"
#include "OpSeqDeviceLockingMaster.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(OpSeqActionMasterLock, OpSeqActionGeneric, SignalType::KIND_SIGNAL, "OpSeqActionMasterLock")

OpSeqActionMasterLock::OpSeqActionMasterLock(OpSeqAction* item, int32_t result) : result(result), item(item) {}

OpSeqActionMasterLock::~OpSeqActionMasterLock()
{
    if (item != nullptr)
        item->free();
}

void OpSeqActionMasterLock::setOwner(int32_t newOwner, int32_t queuePid)
{
    if (item != nullptr)
        item->setOwner(newOwner, queuePid);
    OpSeqActionGeneric::setOwner(newOwner, queuePid);
}

void OpSeqActionMasterLock::execute()
{
    OpSeqActionExecuted::execute();
    OpSeqDeviceLockingMaster::instance()->sendAction(this);
}

std::string OpSeqActionMasterLock::printParams(const std::string& indent)
{
    return "OpSeqActionMasterLock" + printState(indent);
}

// A second item would lose the first, so it is refused with a PANIC and stays with the caller.
void OpSeqActionMasterLock::attachActionItem(OpSeqAction* action)
{
    if (item != nullptr)
    {
        PANIC("attachActionItem");
        return;
    }
    item = action;
}

// Clears the slot so that the destructor does not free what the caller now owns; null when empty.
OpSeqAction* OpSeqActionMasterLock::takeActionItem()
{
    OpSeqAction* taken = item;
    item = nullptr;
    return taken;
}
