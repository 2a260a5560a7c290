/*
 * Stamps an element with its addresses and appends it to the destination's queue; with no record,
 * an ending owner or a refused append, it is discarded instead.
 */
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
    // A sender of 0 stands for the calling process.
    element->sender = sender == 0 ? caller : sender;
    ProcessTable::RecordPtr record = ProcessTable::Instance().Find(destination);
    if (record != nullptr && record->owner->state.load() != OSUtil::STATE_ENDING && record->queue.Append(element))
        return;
    QueueElement::Discard(element, caller);
}
