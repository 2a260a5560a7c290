#include "NodeHolder.h"

#include "VersionInfo.h"

bool HeldByOther(bool alive, uint32_t uniqueId, bool identified, const std::string& type, const std::string& serial,
                 uint32_t aliveUniqueId)
{
    if (alive)
        return uniqueId != aliveUniqueId;
    if (identified)
        return VersionInfo::MakeUniqueId(type, serial) != aliveUniqueId;
    return false;
}
