#include "SignalDelivery.h"

#include "OSUtilProcessInfo.h"
#include "ProcessRecord.h"
#include "ProcessTable.h"
#include "QueueElement.h"

void SignalDelivery::Post(QueueElement* element, int32_t destination, int32_t sender, bool wake)
{
    int32_t caller = OSUtil::GetCurrentPid();
    element->destination = destination;
    element->sender = sender == 0 ? caller : sender;
    // Only the map's lock is taken for the lookup, not the table lock. The shared record stays valid
    // after it; a queue that was closed meanwhile refuses the element.
    ProcessTable::RecordPtr record = ProcessTable::Instance().FindReceiver(destination);
    if (record != nullptr && record->queue.Append(element, wake))
    {
        if (!wake)
            return;
        record->wakeInterrupt();
        record->wakeFastWait();
        return;
    }
    QueueElement::Discard(element, caller);
}
