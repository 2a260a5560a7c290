#include "MoccaBlockValues.h"
#include "MoccaProcess.h"

#include "BlockMap/BlockMap.h"
#include "Mutex.h"
#include "OSUtilProcessInfo.h"

namespace
{
struct BlockValues
{
    uint16_t currentStamp = 0;
    uint16_t nextStamp = 0;
    int32_t moduleCount = 0;
};

struct BlockValueMap
{
    Mutex mutex;
    BlockMap<BlockValues> values GUARDED_BY(mutex);
};

BlockValueMap& blockValues()
{
    static BlockValueMap map;
    return map;
}

// Runs change on the calling block's values under the lock; nothing without an entry.
template <class Change>
void changeOwn(Change change)
{
    BlockValueMap& map = blockValues();
    MutexLock lock(map.mutex);
    const int32_t block = OSUtil::GetCurrentBlock();
    if (map.values.Contains(block))
        change(map.values.Get(block));
}

BlockValues readOwn()
{
    BlockValues copy;
    changeOwn([&](BlockValues& values) { copy = values; });
    return copy;
}
}  // namespace

uint16_t MoccaProcess::getCurrentAnalysisStamp()
{
    return readOwn().currentStamp;
}

bool MoccaProcess::isCurrentAnalysisStamp(uint16_t stamp)
{
    return stamp != 0 && stamp == readOwn().currentStamp;
}

void MoccaProcess::setNextAnalysisStamp(uint16_t stamp)
{
    changeOwn([&](BlockValues& values) { values.nextStamp = stamp; });
}

void MoccaProcess::setModuleCount(int32_t count)
{
    changeOwn([&](BlockValues& values) { values.moduleCount = count; });
}

int32_t MoccaProcess::getModuleCount()
{
    return readOwn().moduleCount;
}

int32_t MoccaProcess::getBlockValue()
{
    // Nothing in the system writes this value.
    return 0;
}

void MoccaProcess::activatePendingAnalysisStamp()
{
    changeOwn([](BlockValues& values) { values.currentStamp = values.nextStamp; });
}

void MoccaProcess::clearAnalysisStamp()
{
    changeOwn([](BlockValues& values) { values.currentStamp = 0; });
}

void MoccaBlockValues::insert()
{
    BlockValueMap& map = blockValues();
    MutexLock lock(map.mutex);
    map.values.Insert(OSUtil::GetCurrentBlock(), BlockValues());
}

void MoccaBlockValues::remove(int32_t block)
{
    BlockValueMap& map = blockValues();
    MutexLock lock(map.mutex);
    map.values.Remove(block);
}
