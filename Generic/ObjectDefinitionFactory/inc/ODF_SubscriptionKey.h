#pragma once

#include "ODF_ObjectIdentity.h"

#include <cstdint>

// The key of one subscription to the object database: its id, the subscribing process, the subscriber
// object there (its consumer handle) and the subscriber's own cookie, and the query whose first hit it
// follows. Keys are ordered by query, then pid, address and cookie; the id takes no part, so a client
// holds one subscription per query, address and cookie. A plain value.
struct ODF_SubscriptionKey
{
    int32_t subscriptionId = 0;
    int32_t clientPid = 0;
    uint32_t clientAddress = 0;
    int32_t cookie = 0;
    ODF_ObjectIdentity query;

    bool operator<(const ODF_SubscriptionKey& other) const;
};
