/*
 * Keeps name, directory and flash permission of each block in one map behind a mutex. Blocks are
 * made and removed by number, and queries accept -1 for the caller's own block.
 */
#include <atomic>
#include <mutex>

#include "Assertion.h"
#include "BlockMap/BlockMap.h"
#include "OSUtilBlock.h"
#include "OSUtilProcessInfo.h"

namespace
{
// The information of every block. Host programs may make blocks from their own threads, so the map
// and the counter are guarded.
struct Blocks
{
    std::mutex mutex;
    BlockMap<OSUtil::tBlockInfo> map;
    std::atomic<int32_t> counter{1};
};

// The instance is never deleted, so that static objects can still ask for block information while
// the program ends.
Blocks& blocks()
{
    static Blocks* instance = new Blocks;
    return *instance;
}

// An empty directory passes; otherwise it must be relative, with forward slashes inside only:
// "a/b" is valid, "/a", "a/" and "a\b" are not.
bool isValidDirectory(const std::string& directory)
{
    return directory.empty() ||
           (directory.find('\\') == std::string::npos && directory.front() != '/' && directory.back() != '/');
}

int32_t resolve(int32_t block)
{
    return block == -1 ? OSUtil::GetCurrentBlock() : block;
}
}  // namespace

int32_t OSUtil::CreateBlock(const char* name, int32_t, const char* directory, bool allowFlash)
{
    Blocks& all = blocks();
    // The counter starts at 1 and one is added to the value fetched, so the first block made here
    // is 2.
    int32_t block = all.counter.fetch_add(1) + 1;
    tBlockInfo info;
    info.name = name == nullptr ? "" : name;
    info.directory = directory == nullptr ? "" : directory;
    if (info.directory.empty())
        info.directory = info.name;
    info.allowFlash = allowFlash;
    {
        std::lock_guard<std::mutex> lock(all.mutex);
        all.map.Insert(block, info);
    }
    // Checked after the lock is released: a panic handler that asks for block information would
    // otherwise block on the mutex. A directory taken over from the name is checked too.
    if (!isValidDirectory(info.directory))
        PANIC("Invalid block directory ");
    return block;
}

void OSUtil::KillBlock(int32_t block)
{
    Blocks& all = blocks();
    std::lock_guard<std::mutex> lock(all.mutex);
    all.map.Remove(block);
}

const OSUtil::tBlockInfo& OSUtil::GetBlockInfo(int32_t block)
{
    Blocks& all = blocks();
    std::lock_guard<std::mutex> lock(all.mutex);
    return all.map.Get(resolve(block));
}

void OSUtil::SetBlockInfo(const tBlockInfo& info)
{
    Blocks& all = blocks();
    std::lock_guard<std::mutex> lock(all.mutex);
    all.map.Set(GetCurrentBlock(), info);
}

bool OSUtil::HasBlockInfo(int32_t block)
{
    Blocks& all = blocks();
    std::lock_guard<std::mutex> lock(all.mutex);
    return all.map.Contains(resolve(block));
}
