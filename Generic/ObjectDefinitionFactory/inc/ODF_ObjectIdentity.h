#pragma once

#include <cstdint>
#include <string>

// The identity block of a stored object: database volume, name key, type name, volume index and
// object number, and the definer's free text. A plain value.
struct ODF_ObjectIdentity
{
    std::string dbvolume;
    std::string namekey;
    std::string typeName;
    uint32_t volumeIndex = 0;
    uint32_t objectNumber = 0;
    std::string usercookie;
};
