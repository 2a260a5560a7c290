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
    ProcessTable& table = ProcessTable::Instance();
    ProcessTable::RecordPtr record;
    {
        // The owner state is read under the table lock: while the record is in the table its owner
        // exists, and a process leaves the table before its owner may go.
        MutexLock guard(table.Lock());
        record = table.Find(destination);
        if (record != nullptr && record->owner->state.load() == OSUtil::STATE_ENDING)
            record = nullptr;
    }
    // The shared record stays valid after the lock; a queue that was closed meanwhile refuses the element.
    if (record != nullptr && record->queue.Append(element))
    {
        record->wakeInterrupt();
        return;
    }
    QueueElement::Discard(element, caller);
}
