#pragma once

#include "ODF_ObjectIdentity.h"
#include "ODF_ObjectSlot.h"
#include "SigBase.h"

#include <cstdint>

// The device's news to a subscriber: the subscription, its query, the new first hit (empty when there
// is none) and a copy of that object, which the receiver takes out. Like every signal it is used by the
// thread that holds it.
class ODF_Signal_ObjectSubscriptionUpdate : public SigBase, public ODF_ObjectSlot
{
    TYPED_OBJECT(ODF_Signal_ObjectSubscriptionUpdate)

public:
    ODF_Signal_ObjectSubscriptionUpdate(int32_t subscriptionId, const ODF_ObjectIdentity& query,
                                        const ODF_ObjectIdentity& result);
    ~ODF_Signal_ObjectSubscriptionUpdate() override;

    int32_t getSubscriptionId() const { return subscriptionId; }
    const ODF_ObjectIdentity& getQuery() const { return query; }
    const ODF_ObjectIdentity& getResult() const { return result; }

private:
    int32_t subscriptionId;
    ODF_ObjectIdentity query;
    ODF_ObjectIdentity result;
};
