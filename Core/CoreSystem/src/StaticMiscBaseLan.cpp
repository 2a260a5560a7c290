// The network-settings functions of the static misc base. The PC simulator has no network interface of
// its own to configure: the queries answer fixed values and the settings are taken and change nothing.

#include "StaticMiscBase.h"

#include <cstdint>
#include <cstdio>

namespace
{
// The address word that every setting reads as on the PC.
constexpr int32_t NO_ADDRESS = -1;

// The address word as "%d.%d.%d.%d", lowest byte first.
std::string AddressText(int32_t address)
{
    const auto word = static_cast<uint32_t>(address);
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", static_cast<int>(word & 0xFF), static_cast<int>((word >> 8) & 0xFF),
                  static_cast<int>((word >> 16) & 0xFF), static_cast<int>((word >> 24) & 0xFF));
    return text;
}
}  // namespace

std::string LanGetIpAddress()
{
    return AddressText(NO_ADDRESS);
}

std::string LanGetSubnetMask()
{
    return AddressText(NO_ADDRESS);
}

std::string LanGetGateway()
{
    return AddressText(NO_ADDRESS);
}

std::string LanGetName()
{
    return "";
}

std::string LanGetMacAddress()
{
    return "000000000000";
}

bool LanSetIpAddress(const std::string&)
{
    return true;
}

bool LanSetSubnetMask(const std::string&)
{
    return true;
}

bool LanSetGateway(const std::string&)
{
    return true;
}

bool LanSetName(const std::string&)
{
    return true;
}
