#pragma once

#include <atomic>
#include <cstdint>

// Program-wide marks of the dynamic cores. Cores are built one after the other, but a test may read
// them from another thread.
struct DynamicCoreState
{
    // The local LOAD unit exists (set by the first core of type 3 or 4, never cleared).
    std::atomic<bool> localLoadUnitMade{false};
    // Core mains constructed so far; the first one is the program's first dynamic core.
    std::atomic<int32_t> coreMainsMade{0};
    // A core claimed the CompactFlash drive.
    std::atomic<bool> compactFlashClaimed{false};
};

DynamicCoreState& dynamicCoreState();
