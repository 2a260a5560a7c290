#include "AbortSignal.h"

#include "CoreConfiguration.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(AbortSignal, GroupSignal, SignalType::KIND_SIGNAL, AbortSignal::CLASS_ID, "AbortSignal",
                    &newTypedObject<AbortSignal>)
TYPED_OBJECT_DEFINE(AbortRequest, AbortSignal, SignalType::KIND_SIGNAL, AbortRequest::CLASS_ID, "AbortRequest",
                    &newTypedObject<AbortRequest>)
TYPED_OBJECT_DEFINE(AbortDone, AbortSignal, SignalType::KIND_SIGNAL, AbortDone::CLASS_ID, "AbortDone",
                    &newTypedObject<AbortDone>)
TYPED_OBJECT_DEFINE(AbortBegin, AbortSignal, SignalType::KIND_SIGNAL, AbortBegin::CLASS_ID, "AbortBegin",
                    &newTypedObject<AbortBegin>)
TYPED_OBJECT_DEFINE(AbortEnd, AbortSignal, SignalType::KIND_SIGNAL, AbortEnd::CLASS_ID, "AbortEnd",
                    &newTypedObject<AbortEnd>)

namespace
{
const GroupSignal::Refusals ABORT_REFUSALS = {
    "AbortSignal: Send() not allowed, use method Finalize()",
    "AbortSignal: ReturnToSender() not allowed, use method Finalize()",
    "AbortSignal: 'delete' not allowed, use method Finalize()",
};
}  // namespace

AbortSignal::AbortSignal() : GroupSignal(ABORT_REFUSALS) {}

AbortSignal::~AbortSignal()
{
    checkDelete();
}

bool AbortSignal::isInUse() const
{
    return GroupSignal::isInUse() && !CoreConfiguration::AbortChecksRelaxed();
}

void AbortSignal::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    SigBase::SerializeData(mode, cursor, remaining);
    serializeI32(sentBy, mode, cursor, remaining);
    serializeU32(reason, mode, cursor, remaining);
}

void AbortEnd::Finalize()
{
    finalizeToSender();
}
