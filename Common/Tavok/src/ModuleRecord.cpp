#include "ModuleRecord.h"

#include <algorithm>
#include <cstdio>

ModuleRecord::ModuleRecord(const std::string& type, const std::string& serial, uint16_t attributes)
    : type(type), serial(serial), attributes(attributes)
{
}

bool ModuleRecord::removeRemoteSocket(uint16_t number)
{
    const auto found = std::find(remoteSockets.begin(), remoteSockets.end(), number);
    if (found == remoteSockets.end())
        return false;
    remoteSockets.erase(found);
    return true;
}

std::string ModuleRecord::describe() const
{
    char tail[64];
    std::snprintf(tail, sizeof tail, ", node %u, attributes 0x%04X", static_cast<unsigned>(node),
                  static_cast<unsigned>(attributes));
    std::string line = type + ":" + serial + tail;
    if (isSlave())
        line += ", host " + std::to_string(hostNode);
    if (isHidden())
        line += ", hidden";
    return line;
}
