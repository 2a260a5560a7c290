#pragma once

#include <cstdint>
#include <vector>

// Which process is the diagnosis process of each block: its thread enters it when it starts, and it is
// taken out when the process object goes. The core main of a dynamic core waits for its block's entry
// before it creates its further processes; every change wakes the waits of StateWait. At most 100 blocks;
// any thread may call every function.
namespace DiagPidTable
{
// The pid entered for the calling block; -1 when it has none.
int32_t getDiagPid();
// Every pid entered, of every block.
std::vector<int32_t> getAllDiagPids();
// Enters (calling block, calling pid); "Too many blocks" when every entry is taken.
void registerDiagPid();
// Frees the calling block's entry; "Block not found" when it has none.
void unregisterDiagPid();
// pid -1 frees the block's entry ("Block not found" when it has none); any other pid enters (block, pid).
void setDiagPid(int32_t block, int32_t pid);
}  // namespace DiagPidTable
