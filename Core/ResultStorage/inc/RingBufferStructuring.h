#pragma once

#include <cstdint>

// One way to divide the usable blocks of the storage medium into segments, each with a FAT, and data
// collections: how many segments, how many data collections per segment, how many blocks a FAT takes,
// and where the FAT area and the data area begin and end. Made for one candidate minimum of data
// collections per segment and computed once; the ring-buffer manager computes every block address from
// the chosen one. Used on one thread at a time (the result data process's).
class RingBufferStructuring
{
public:
    // Panics (and the structuring then never becomes valid) when first is not below last, a count is
    // not above 0 or a minimum is not below its maximum.
    RingBufferStructuring(uint32_t firstBlock, uint32_t lastBlock, int16_t blocksPerDataCollection, int16_t maxSegments,
                          int16_t minSegments, int16_t maxDataCollections, int16_t minDataCollections,
                          int16_t fatEntrySize, int16_t adminSizeOfDataCollection);
    virtual ~RingBufferStructuring();

    // Finds the segment number and computes the settings; answers (and keeps) whether it succeeded.
    bool CalculateTheStructuringOfTheRingBuffer();
    // Steps the segment number from the middle of its range until the data collections per segment lie
    // within their bounds; false when the segment number leaves its range or the step counter runs out.
    bool CalculateSegmentNumber();
    // The FAT and data areas and the share of the memory not used for data, for the segment number found.
    void CalculateRingBufferSettings();

    uint32_t GetFirstBlock() const { return firstBlock; }
    uint32_t GetLastBlock() const { return lastBlock; }
    uint32_t GetUsableBlocks() const { return usableBlocks; }
    int16_t GetBlocksPerDataCollection() const { return blocksPerDataCollection; }
    int16_t GetMinDataCollections() const { return minDataCollections; }
    int32_t GetFirstFatBlock() const { return firstFatBlock; }
    int32_t GetLastFatBlock() const { return lastFatBlock; }
    int16_t GetBlocksPerFat() const { return blocksPerFat; }
    int32_t GetFirstDataBlock() const { return firstDataBlock; }
    int32_t GetLastDataBlock() const { return lastDataBlock; }
    int16_t GetNumberOfSegments() const { return numberOfSegments; }
    int16_t GetDataCollectionsPerSegment() const { return dataCollectionsPerSegment; }
    int32_t GetBlocksPerSegment() const { return blocksPerSegment; }
    // Percent of the usable memory that holds no record data (unused blocks and admin bytes).
    double GetMemoryNotUsedForData() const { return memoryNotUsedForData; }
    bool IsValid() const { return valid; }

private:
    void TraceReport() const;

    uint32_t firstBlock;
    uint32_t lastBlock;
    uint32_t usableBlocks;
    int16_t blocksPerDataCollection;
    int32_t firstFatBlock;
    int16_t maxSegments;
    int16_t minSegments;
    int16_t maxDataCollections;
    int16_t minDataCollections;
    int16_t fatEntrySize;
    int16_t mSizesOfAdminWithinDataCollection;
    int32_t lastFatBlock = 0;
    int16_t blocksPerFat = 0;
    int32_t firstDataBlock = 0;
    int32_t lastDataBlock = 0;
    int16_t numberOfSegments = 0;
    int16_t dataCollectionsPerSegment = 0;
    int32_t blocksPerSegment = 0;
    double memoryNotUsedForData = 100.0;
    bool valid = false;
    // False when a constructor check failed: nothing is computed from such parameters.
    bool parametersSound = true;
};
