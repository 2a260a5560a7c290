/*
 * Keeps, under one mutex, a record counter and a set of source descriptions for each block.
 * nextRecordNumber creates the entry of the current block, which describe later looks up.
 */
#include "FractionRecordBlocks.h"

#include "CAVariant.h"
#include "OSUtilProcessInfo.h"
#include "RawDataVariantInfo.h"

FractionRecordBlocks::FractionRecordBlocks(size_t sources) : sourceCount(sources) {}

FractionRecordBlocks::~FractionRecordBlocks() = default;

int32_t FractionRecordBlocks::nextRecordNumber()
{
    MutexLock guard(mutex);
    Block& block = blocks[OSUtil::GetCurrentBlock()];
    // Sizes the sources of a new entry; later calls leave the existing descriptions alone.
    block.sources.resize(sourceCount);
    return block.counter++;
}

void FractionRecordBlocks::removeBlock()
{
    MutexLock guard(mutex);
    blocks.erase(OSUtil::GetCurrentBlock());
}

bool FractionRecordBlocks::describe(size_t source, uint16_t sourceId, const CAVariant& value,
                                    std::unique_ptr<RawDataVariantInfo>& announcement)
{
    MutexLock guard(mutex);
    auto found = blocks.find(OSUtil::GetCurrentBlock());
    if (found == blocks.end())
        return false;
    // at throws when source is not below sourceCount.
    announcement = found->second.sources.at(source).describe(sourceId, value);
    return true;
}
