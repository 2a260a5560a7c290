#pragma once

#include "ODF_ObjectIdentity.h"
#include "SigBase.h"

#include <cstdint>

class ODFObject_TypeBase;

// The device's news to a subscriber: the subscription, its query, the new first hit (empty when there
// is none) and a copy of that object, which the receiver takes out. Like every signal it is used by the
// thread that holds it.
class ODF_Signal_ObjectSubscriptionUpdate : public SigBase
{
    TYPED_OBJECT(ODF_Signal_ObjectSubscriptionUpdate)

public:
    ODF_Signal_ObjectSubscriptionUpdate(int32_t subscriptionId, const ODF_ObjectIdentity& query,
                                        const ODF_ObjectIdentity& result);
    // Deletes an object still in the slot.
    ~ODF_Signal_ObjectSubscriptionUpdate() override;

    int32_t getSubscriptionId() const { return subscriptionId; }
    const ODF_ObjectIdentity& getQuery() const { return query; }
    const ODF_ObjectIdentity& getResult() const { return result; }
    bool hasObject() const { return object != nullptr; }
    // Puts the object into the empty slot; a full slot panics and the object is deleted.
    void SetObjectRef(ODFObject_TypeBase* value);
    ODFObject_TypeBase* TakeObject();

private:
    int32_t subscriptionId;
    ODF_ObjectIdentity query;
    ODF_ObjectIdentity result;
    ODFObject_TypeBase* object = nullptr;
};
