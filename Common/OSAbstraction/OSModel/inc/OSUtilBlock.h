#pragma once

#include <cstdint>
#include <string>

// The blocks of the OS model: numbered groups of processes with a name, a file directory and a
// flash-access flag (the operations of OSUtil, OSUtil.h).
namespace OSUtil
{
// The information of one block.
struct tBlockInfo
{
    std::string name;
    std::string directory;  // sub-directory of the block's files; never holds "\", never begins or ends with "/"
    bool allowFlash = false;
};

// A new block; an empty directory takes the name. The second word has no effect.
int32_t CreateBlock(const char* name, int32_t unused, const char* directory, bool allowFlash);
// Removes the block's information; its processes are not touched.
void KillBlock(int32_t block);
// The block's information (-1: the caller's block).
const tBlockInfo& GetBlockInfo(int32_t block);
// Replaces the information of the caller's block.
void SetBlockInfo(const tBlockInfo& info);
bool HasBlockInfo(int32_t block);
}  // namespace OSUtil
