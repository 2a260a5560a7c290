#pragma once

#include <cstdint>
#include <string>

// What a database volume is: its name, its place in the search order (0 or less: reached only by name),
// whether external requesters see it and may write into it, and whether it is locked once the definition
// phase has closed. A plain value.
struct ODF_DBVolumeDescriptor
{
    std::string name;
    int32_t priority = 0;
    bool visible = false;
    bool externalWrite = false;
    bool lockedWhenClosed = false;
};
