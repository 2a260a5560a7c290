#pragma once

#include <cstdint>

// The two non-volatile test blocks of the hosted cluster valve, "TestNVRamData" (0) and "TestFlashData"
// (1), each 20 bytes, which the debug-shell function "NVRamTestDqnSlave" writes and reads back. The valve's
// main process allocates them; any shell thread may use them.
namespace DQNValveTestBlocks
{
constexpr uint32_t SIZE = 20;
constexpr int32_t NONE = -1;

// Allocates both blocks with the calling core's handler.
void allocate();
// The handle of block 0 or 1; NONE before the allocation or for another number.
int32_t handle(int32_t block);
}  // namespace DQNValveTestBlocks
