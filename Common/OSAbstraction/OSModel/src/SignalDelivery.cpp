#include "SignalDelivery.h"

#include <mutex>

#include "OSUtil.h"
#include "ProcessRecord.h"
#include "ProcessTable.h"
#include "QueueElement.h"
#include "RunnableBase.h"

void SignalDelivery::Post(QueueElement* element, int32_t destination, int32_t sender)
{
    int32_t caller = OSUtil::GetCurrentPid();
    element->destination = destination;
    element->sender = sender == 0 ? caller : sender;
    ProcessTable::RecordPtr record;
    {
        // The owner state is read while the record is held in the table: while it is there its owner
        // exists, and a process leaves the table before its owner may go. Only the map's reader lock is
        // taken, so that senders to different processes do not wait for each other.
        auto [found, inTable] = ProcessTable::Instance().Lookup(destination);
        if (found != nullptr && found->owner->state.load() != OSUtil::STATE_ENDING)
            record = std::move(found);
    }
    // The shared record stays valid after the lock; a queue that was closed meanwhile refuses the element.
    if (record != nullptr && record->queue.Append(element))
    {
        record->wakeInterrupt();
        return;
    }
    QueueElement::Discard(element, caller);
}
