#pragma once

#include <cstdint>

// The host's physical memory. Any thread may call it.
class MemoryStatus
{
public:
    // Total and available physical memory in bytes; both 0 when the host cannot tell.
    static void Query(uint64_t& total, uint64_t& available);
};
