#pragma once

#include <cstdint>

// The switch of the processor-load and heap measurement and its two readings. The host measures
// neither: both readings are 0. Any thread may call it.
class OSMonitor
{
public:
    static void Enable();
    static bool IsEnabled();
    static uint32_t GetProcessorLoad();
    static uint32_t GetHeapInUse();
};
