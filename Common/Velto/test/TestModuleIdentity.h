#pragma once

#include "FileSystemTestRoot.h"
#include "VersionInfo.h"

#include <cstdint>

// The module that the bus tests run as: a main core of product G1234A with the serial number DEAAB12345.
namespace TestModuleIdentity
{
inline constexpr const char* TYPE = "G1234A";
inline constexpr const char* SERIAL = "DEAAB12345";

// Gives the program that identity, once; true when it was taken. The version file goes into a root folder
// of the program's own, never into the folder it was started from.
inline bool Identify()
{
    static const bool identified = [] {
        static FileSystemTestRoot root;
        VersionInfo::Init(VersionInfo::CORE_MAIN);
        return VersionInfo::SetType(TYPE) && VersionInfo::SetSerialNumber(SERIAL);
    }();
    return identified;
}

// The unique bus id of that identity.
inline uint32_t UniqueId()
{
    return VersionInfo::MakeUniqueId(TYPE, SERIAL);
}
}  // namespace TestModuleIdentity
