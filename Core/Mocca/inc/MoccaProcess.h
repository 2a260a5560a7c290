#pragma once

#include <cstdint>

// The block's run-coordination values that other processes read: the current and next analysis stamp
// and the module count. Entries exist while the block's Mocca process exists; without one the readers
// get 0 and the writers change nothing. Any process may call them; the entries are locked.
class MoccaProcess
{
public:
    static uint16_t getCurrentAnalysisStamp();
    // The stamp is not 0 and is the current one.
    static bool isCurrentAnalysisStamp(uint16_t stamp);
    static void setNextAnalysisStamp(uint16_t stamp);
    static void setModuleCount(int32_t count);
    static int32_t getModuleCount();
    static int32_t getBlockValue();

    // Current stamp = next stamp; current stamp = 0.
    static void activatePendingAnalysisStamp();
    static void clearAnalysisStamp();

    // Makes the calling block's entries (next stamp 0, module count 0); removes them.
    static void insertBlockValues();
    static void removeBlockValues();
};
