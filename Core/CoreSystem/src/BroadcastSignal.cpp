#include "BroadcastSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(BroadcastSignal, GroupSignal, SignalType::KIND_SIGNAL, "BroadcastSignal")
TYPED_OBJECT_DEFINE(BroadcastRequest, BroadcastSignal, SignalType::KIND_SIGNAL, "BroadcastRequest")
TYPED_OBJECT_DEFINE(BroadcastBegin, BroadcastSignal, SignalType::KIND_SIGNAL, "BroadcastBegin")
TYPED_OBJECT_DEFINE(BroadcastEnd, BroadcastSignal, SignalType::KIND_SIGNAL, "BroadcastEnd")
TYPED_OBJECT_DEFINE(BroadcastDone, BroadcastSignal, SignalType::KIND_SIGNAL, "BroadcastDone")

namespace
{
const GroupSignal::Refusals BROADCAST_REFUSALS = {
    "BroadcastSignal: Send() not allowed, use method Finalize()",
    "BroadcastSignal: ReturnToSender() not allowed, use method Finalize()",
    "BroadcastSignal: 'delete' not allowed, use method Finalize()",
};
}  // namespace

BroadcastSignal::BroadcastSignal(int32_t group) : GroupSignal(BROADCAST_REFUSALS), group(group) {}

BroadcastSignal::~BroadcastSignal()
{
    checkDelete();
}

void BroadcastEnd::Finalize()
{
    finalizeToSender();
}
