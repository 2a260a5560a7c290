#pragma once

#include "FractionRecordSource.h"
#include "Mutex.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CAVariant;
class RawDataVariantInfo;

// What the records of one kind keep per block, under one lock: the block's record counter and the
// raw-data sources its records write to (as many as the kind has). A block's entry comes with its first
// record and goes when the block removes it. Any thread; each call works on the calling block's entry.
class FractionRecordBlocks
{
public:
    explicit FractionRecordBlocks(size_t sources);
    ~FractionRecordBlocks();
    FractionRecordBlocks(const FractionRecordBlocks&) = delete;
    FractionRecordBlocks& operator=(const FractionRecordBlocks&) = delete;

    // The next record number of the calling block, from 0 on.
    int32_t nextRecordNumber();
    // Forgets the calling block's counter and sources.
    void removeBlock();
    // The description of source number source of the calling block for a point of value on sourceId
    // (FractionRecordSource::describe) into announcement; false when the block has made no record yet.
    bool describe(size_t source, uint16_t sourceId, const CAVariant& value,
                  std::unique_ptr<RawDataVariantInfo>& announcement);

private:
    struct Block
    {
        int32_t counter = 0;
        std::vector<FractionRecordSource> sources;
    };

    const size_t sourceCount;
    Mutex mutex;
    std::map<int32_t, Block> blocks GUARDED_BY(mutex);
};
