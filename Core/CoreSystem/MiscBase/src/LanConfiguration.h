#pragma once

#include <cstdint>
#include <string>

// The module's LAN settings. On the PC the values are fixed (the address texts all ones, no MAC
// address), a setting always succeeds without changing them, and the list of entries is empty.
class LanConfiguration
{
public:
    static std::string GetMacAddress();
    static std::string GetIpAddress();
    static std::string GetSubnetMask();
    static std::string GetGateway();
    static std::string GetHostName();
    static bool SetIpAddress(const std::string& text);
    static bool SetSubnetMask(const std::string& text);
    static bool SetGateway(const std::string& text);
    static bool SetHostName(const std::string& text);
    // The first entry of the list, or the one after index; false when there is none.
    static bool GetFirstEntry(std::string& entry);
    static bool GetNextEntry(uint32_t& index, std::string& entry);
};
