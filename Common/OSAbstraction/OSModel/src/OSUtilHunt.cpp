#include <cstring>
#include <mutex>

#include "OSUtil.h"
#include "OSUtilHunt.h"
#include "PendingHunts.h"
#include "ProcessRecord.h"
#include "ProcessTable.h"
#include "QueueElement.h"
#include "RunnableBase.h"
#include "SigBase.h"
#include "SignalDelivery.h"
#include "SignalType.h"

bool OSUtil::Hunt(const char* name, int32_t userWord, int32_t* pid, SigBase* huntSignal)
{
    QueueElement* element = nullptr;
    if (huntSignal != nullptr)
    {
        // The hunt signal travels as a copy. A class that cannot be made again would only be dropped by
        // the receive, so such a signal is not copied at all; the hunt itself goes on.
        if (huntSignal->getType().getFactory() != nullptr)
            element = QueueElement::MakeCopy(*huntSignal);
        huntSignal->free();
        if (element != nullptr)
            element->destination = GetCurrentPid();
    }
    char wanted[MAX_NAME_LENGTH + 1] = {};
    std::strncpy(wanted, name == nullptr ? "" : name, MAX_NAME_LENGTH);

    // The pending-hunt lock is held across the walk, so that a process that starts meanwhile (and answers
    // the pending hunts of its name) cannot miss this one.
    std::unique_lock<std::mutex> pendingLock(PendingHunts::Instance().Lock());
    // The table has no order: of the live processes of that name the one in the caller's block is
    // taken, else the one in the block made first (the first core in start order), the first made of
    // them in either case, so that the same hunt finds the same process every time.
    const int32_t ownBlock = GetCurrentBlock();
    int32_t found = -1;
    int32_t foundBlock = 0;
    const auto precedes = [ownBlock](int32_t block, int32_t pid, int32_t otherBlock, int32_t otherPid) {
        if ((block == ownBlock) != (otherBlock == ownBlock))
            return block == ownBlock;
        return block != otherBlock ? block < otherBlock : pid < otherPid;
    };
    ProcessTable::Instance().ForEach([&](const ProcessTable::RecordPtr& record) {
        if (std::strcmp(record->name, wanted) != 0 || record->owner->state == STATE_ENDING)
            return;
        if (found == -1 || precedes(record->block, record->pid, foundBlock, found))
        {
            found = record->pid;
            foundBlock = record->block;
        }
    });
    if (found == -1)
    {
        if (element != nullptr)
            PendingHunts::Instance().AddLocked(wanted, userWord, element);
        return false;
    }
    pendingLock.unlock();
    if (pid != nullptr)
        *pid = found;
    if (element != nullptr)
        SignalDelivery::Post(element, element->destination, found);
    return true;
}
