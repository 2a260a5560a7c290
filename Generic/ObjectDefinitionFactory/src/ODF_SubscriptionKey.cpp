#include "ODF_SubscriptionKey.h"

#include <tuple>

bool ODF_SubscriptionKey::operator<(const ODF_SubscriptionKey& other) const
{
    if (query < other.query)
        return true;
    if (other.query < query)
        return false;
    return std::tie(clientPid, clientAddress, cookie) < std::tie(other.clientPid, other.clientAddress, other.cookie);
}
