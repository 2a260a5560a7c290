#include "LanConfiguration.h"

namespace
{
constexpr const char* NO_MAC_ADDRESS = "000000000000";
constexpr const char* ALL_ONES = "255.255.255.255";
}  // namespace

std::string LanConfiguration::GetMacAddress()
{
    return NO_MAC_ADDRESS;
}

std::string LanConfiguration::GetIpAddress()
{
    return ALL_ONES;
}

std::string LanConfiguration::GetSubnetMask()
{
    return ALL_ONES;
}

std::string LanConfiguration::GetGateway()
{
    return ALL_ONES;
}

std::string LanConfiguration::GetHostName()
{
    return "";
}

bool LanConfiguration::SetIpAddress(const std::string&)
{
    return true;
}

bool LanConfiguration::SetSubnetMask(const std::string&)
{
    return true;
}

bool LanConfiguration::SetGateway(const std::string&)
{
    return true;
}

bool LanConfiguration::SetHostName(const std::string&)
{
    return true;
}

bool LanConfiguration::GetFirstEntry(std::string& entry)
{
    entry.clear();
    return false;
}

bool LanConfiguration::GetNextEntry(uint32_t&, std::string& entry)
{
    entry.clear();
    return false;
}
