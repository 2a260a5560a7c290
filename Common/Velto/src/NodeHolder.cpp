#include "NodeHolder.h"

#include "VersionInfo.h"

namespace
{
bool IdentityOf(uint32_t uniqueId, const std::string& type, const std::string& serial)
{
    return VersionInfo::MakeUniqueId(type, serial) == uniqueId;
}
} // namespace

bool NodeHolder::HeldByOther(uint32_t aliveUniqueId) const
{
    if (alive)
        return uniqueId != aliveUniqueId;
    if (identified)
        return !IdentityOf(aliveUniqueId, type, serial);
    return false;
}

bool NodeHolder::TakesIdentity(const std::string& newType, const std::string& newSerial) const
{
    if (!identified)
        return true;
    return alive && !IdentityOf(uniqueId, type, serial) && IdentityOf(uniqueId, newType, newSerial);
}
