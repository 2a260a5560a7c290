#include "ODF_Signal_ObjectSubscriptionUpdate.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(ODF_Signal_ObjectSubscriptionUpdate, SigBase, SignalType::KIND_SIGNAL,
                    "ODF_Signal_ObjectSubscriptionUpdate")

ODF_Signal_ObjectSubscriptionUpdate::ODF_Signal_ObjectSubscriptionUpdate(int32_t subscriptionId,
                                                                         const ODF_ObjectIdentity& query,
                                                                         const ODF_ObjectIdentity& result)
    : subscriptionId(subscriptionId), query(query), result(result)
{
}

ODF_Signal_ObjectSubscriptionUpdate::~ODF_Signal_ObjectSubscriptionUpdate() = default;
