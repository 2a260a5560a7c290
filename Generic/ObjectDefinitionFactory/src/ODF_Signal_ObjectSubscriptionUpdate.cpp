#include "ODF_Signal_ObjectSubscriptionUpdate.h"

#include "Assertion.h"
#include "ODFObject_TypeBase.h"
#include "ODF_Signal_ObjectQuery.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(ODF_Signal_ObjectSubscriptionUpdate, SigBase, SignalType::KIND_SIGNAL,
                    "ODF_Signal_ObjectSubscriptionUpdate")

ODF_Signal_ObjectSubscriptionUpdate::ODF_Signal_ObjectSubscriptionUpdate(int32_t subscriptionId,
                                                                         const ODF_ObjectIdentity& query,
                                                                         const ODF_ObjectIdentity& result)
    : subscriptionId(subscriptionId), query(query), result(result)
{
}

ODF_Signal_ObjectSubscriptionUpdate::~ODF_Signal_ObjectSubscriptionUpdate()
{
    delete object;
}

void ODF_Signal_ObjectSubscriptionUpdate::SetObjectRef(ODFObject_TypeBase* value)
{
    if (object != nullptr)
    {
        PANIC(ODF_Signal_ObjectQuery::SLOT_FULL);
        delete value;
        return;
    }
    object = value;
}

ODFObject_TypeBase* ODF_Signal_ObjectSubscriptionUpdate::TakeObject()
{
    ODFObject_TypeBase* taken = object;
    object = nullptr;
    return taken;
}
