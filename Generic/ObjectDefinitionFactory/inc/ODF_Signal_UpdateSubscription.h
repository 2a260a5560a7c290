#pragma once

#include "ODF_Action.h"
#include "ODF_ObjectIdentity.h"

#include <cstdint>

// A subscription to (or its end for) the first hit of a query: the subscriber object (the consumer
// handle that receives the updates in the sending process), its cookie, and whether to be told at once.
// The device fills the subscription's id. Like every signal it is used by the thread that holds it.
class ODF_Signal_UpdateSubscription : public ODF_Action
{
    TYPED_OBJECT(ODF_Signal_UpdateSubscription)

public:
    struct Request
    {
        uint32_t subscriber = 0;
        ODF_ObjectIdentity query;
        bool subscribe = true;
        bool notifyNow = false;
        int32_t cookie = 0;
    };

    explicit ODF_Signal_UpdateSubscription(const Request& request);
    ~ODF_Signal_UpdateSubscription() override;

    const Request& request() const { return record; }
    int32_t getSubscriptionId() const { return subscriptionId; }
    void setSubscriptionId(int32_t value) { subscriptionId = value; }

private:
    Request record;
    int32_t subscriptionId = 0;
};
