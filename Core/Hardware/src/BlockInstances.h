#pragma once

#include <cstdint>

#include "BlockMap/BlockMap.h"
#include "Mutex.h"
#include "OSUtilProcessInfo.h"

// The one object of a kind per block: made on the first ask of one of the block's processes, taken out
// again when the block ends with it. Any thread may ask; the objects lock what they share themselves.
template <class T>
class BlockInstances
{
public:
    // The calling block's object; make gives it when the block has none yet.
    T* forCurrentBlock(T* (*make)())
    {
        const int32_t block = OSUtil::GetCurrentBlock();
        MutexLock lock(mutex);
        if (!byBlock.Contains(block))
            byBlock.Insert(block, make());
        return byBlock.Contains(block) ? byBlock.Get(block) : nullptr;
    }
    // Takes the calling block's object out, for the caller to delete; null when the block has none.
    T* takeForCurrentBlock()
    {
        const int32_t block = OSUtil::GetCurrentBlock();
        MutexLock lock(mutex);
        if (!byBlock.Contains(block))
            return nullptr;
        T* object = byBlock.Get(block);
        byBlock.Remove(block);
        return object;
    }

private:
    Mutex mutex;
    BlockMap<T*> byBlock GUARDED_BY(mutex);
};
