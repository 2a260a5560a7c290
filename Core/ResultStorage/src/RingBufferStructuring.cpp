#include "RingBufferStructuring.h"

#include "Assertion.h"
#include "ReStoCalculate.h"
#include "Trace.h"

namespace
{
TraceScope structuringScope("ReStoRingBufferStructuring");
}  // namespace

RingBufferStructuring::RingBufferStructuring(uint32_t firstBlock, uint32_t lastBlock, int16_t blocksPerDataCollection,
                                             int16_t maxSegments, int16_t minSegments, int16_t maxDataCollections,
                                             int16_t minDataCollections, int16_t fatEntrySize,
                                             int16_t adminSizeOfDataCollection)
    : firstBlock(firstBlock),
      lastBlock(lastBlock),
      usableBlocks(lastBlock - firstBlock + 1),
      blocksPerDataCollection(blocksPerDataCollection),
      firstFatBlock(static_cast<int32_t>(firstBlock)),
      maxSegments(maxSegments),
      minSegments(minSegments),
      maxDataCollections(maxDataCollections),
      minDataCollections(minDataCollections),
      fatEntrySize(fatEntrySize),
      mSizesOfAdminWithinDataCollection(adminSizeOfDataCollection)
{
    const struct
    {
        bool holds;
        const char* text;
    } checks[] = {
        {firstBlock < lastBlock, "ReStoRingBufferStructuring: first-last-block"},
        {blocksPerDataCollection > 0, "ReStoRingBufferStructuring: data blocks"},
        {minSegments < maxSegments, "ReStoRingBufferStructuring: min-max-segment"},
        {minSegments > 0 && maxSegments > 0, "ReStoRingBufferStructuring: min-max-segment zero"},
        {minDataCollections < maxDataCollections, "ReStoRingBufferStructuring: min-max-datacollections"},
        {minDataCollections > 0 && maxDataCollections > 0, "ReStoRingBufferStructuring: min-max-datacollections zero"},
        {fatEntrySize > 0, "ReStoRingBufferStructuring: fat entry"},
        {adminSizeOfDataCollection > 0, "ReStoRingBufferStructuring: admin data collection"},
    };
    for (const auto& check : checks)
    {
        if (!check.holds)
        {
            PANIC(check.text);
            parametersSound = false;
        }
    }
}

RingBufferStructuring::~RingBufferStructuring() = default;

bool RingBufferStructuring::CalculateTheStructuringOfTheRingBuffer()
{
    TRACE_STREAM(structuringScope, 1,
                 "RingBufferStructuring:CalculateTheStructuringOfTheRingBuffer (" << minDataCollections << ")");
    valid = parametersSound && CalculateSegmentNumber();
    if (valid)
        CalculateRingBufferSettings();
    if (valid)
    {
        TraceReport();
        TRACE_STREAM(structuringScope, 1, "RingBufferStructuring:CalculateTheStructuringOfTheRingBuffer successfull.");
    }
    else
    {
        TRACE_STREAM(structuringScope, 1, "RingBufferStructuring:CalculateSegmentNumber Does not found useful setting.");
        TRACE_STREAM(structuringScope, 1,
                     "RingBufferStructuring:CalculateTheStructuringOfTheRingBuffer not successfull.");
    }
    return valid;
}

bool RingBufferStructuring::CalculateSegmentNumber()
{
    TRACE_STREAM(structuringScope, 2, "RingBufferStructuring:CalculateSegmentNumber (" << minDataCollections << ")");
    int32_t segments = (maxSegments + minSegments) / 2;
    int32_t counter = maxSegments;
    TRACE_STREAM(structuringScope, 2,
                 "RingBufferStructuring:CalculateSegmentNumber" << "Start segNumber=" << segments << " minDataCol="
                                                                << minDataCollections
                                                                << " maxDataCol=" << maxDataCollections);
    for (;;)
    {
        const uint32_t dataCollections =
            usableBlocks / (static_cast<uint32_t>(blocksPerDataCollection) * static_cast<uint32_t>(segments));
        bool found = false;
        if (dataCollections < static_cast<uint32_t>(minDataCollections))
            --segments;
        else if (dataCollections > static_cast<uint32_t>(maxDataCollections))
            ++segments;
        else
        {
            found = true;
            if (dataCollections > INT16_MAX)
            {
                PANIC("RingBufferStructuring::CalculateSegmentNumber out of range");
                return false;
            }
            dataCollectionsPerSegment = static_cast<int16_t>(dataCollections);
        }
        numberOfSegments = static_cast<int16_t>(segments);
        if (segments < minSegments || segments > maxSegments)
        {
            TRACE_STREAM(structuringScope, 2,
                         "RingBufferStructuring:CalculateSegmentNumber"
                             << " Reach Segment Ranges (MinSegment=" << minSegments << "; MaxSegment=" << maxSegments
                             << "; reach SegmentNum=" << segments << ")");
            return false;
        }
        if (--counter == 0)
        {
            TRACE_STREAM(structuringScope, 2, "RingBufferStructuring:CalculateSegmentNumber break by counter");
            return false;
        }
        if (found)
        {
            TRACE_STREAM(structuringScope, 2,
                         "RingBufferStructuring:CalculateSegmentNumber Find useful segment number=" << segments);
            return true;
        }
    }
}

void RingBufferStructuring::CalculateRingBufferSettings()
{
    const uint32_t segments = static_cast<uint32_t>(numberOfSegments);
    const uint32_t perCollection = static_cast<uint32_t>(blocksPerDataCollection);
    const uint32_t fatBlocks = ReStoCalculate::NumberOfNeededBlocks(static_cast<uint32_t>(fatEntrySize) *
                                                                    static_cast<uint32_t>(dataCollectionsPerSegment));
    if (fatBlocks > 65535)
    {
        PANIC("RingBufferStructuring::CalculateRingBufferSettings FAT out of range");
        valid = false;
        return;
    }
    blocksPerFat = static_cast<int16_t>(fatBlocks);
    lastFatBlock = firstFatBlock + static_cast<int32_t>(segments * fatBlocks) - 1;
    // The FATs take room of their own, so fewer data collections may fit than the segment number gave.
    const uint32_t dataCollections = (usableBlocks - segments * fatBlocks) / (segments * perCollection);
    if (segments * fatBlocks > usableBlocks || dataCollections > 65535)
    {
        PANIC("RingBufferStructuring::CalculateRingBufferSettings DATA out of range");
        valid = false;
        return;
    }
    dataCollectionsPerSegment = static_cast<int16_t>(dataCollections);
    const uint32_t dataBlocks = segments * dataCollections * perCollection;
    blocksPerSegment = static_cast<int32_t>(dataCollections * perCollection);
    firstDataBlock = lastFatBlock + 1;
    lastDataBlock = lastFatBlock + static_cast<int32_t>(dataBlocks);
    const double adminPercent =
        static_cast<double>(static_cast<uint32_t>(mSizesOfAdminWithinDataCollection) * segments * dataCollections * 100) /
        (static_cast<double>(usableBlocks) * 512.0);
    TRACE_STREAM(structuringScope, 1,
                 "adimDataColPercent: " << adminPercent << " mSizesOfAdminWithinDataCollection "
                                        << mSizesOfAdminWithinDataCollection);
    memoryNotUsedForData =
        static_cast<double>((usableBlocks - dataBlocks) * 100) / static_cast<double>(usableBlocks) + adminPercent;
}

void RingBufferStructuring::TraceReport() const
{
    TRACE_STREAM(structuringScope, 3, "RingBufferStructuring: Structuring(" << minDataCollections << ")");
    TRACE_STREAM(structuringScope, 3, "\tNumber of Segments and FATs: \t" << numberOfSegments);
    TRACE_STREAM(structuringScope, 3, "\tNumber of datacollection per segment:\t" << dataCollectionsPerSegment);
    TRACE_STREAM(structuringScope, 3, "\tNumber of blocks per Segment:\t" << blocksPerSegment);
    TRACE_STREAM(structuringScope, 3, "\tFirst block of FAT:\t" << firstFatBlock);
    TRACE_STREAM(structuringScope, 3, "\tLast block of FAT:\t" << lastFatBlock);
    TRACE_STREAM(structuringScope, 3, "\tNumber of blocks per FAT:\t" << blocksPerFat);
    TRACE_STREAM(structuringScope, 3, "\tFirst block of DATA:\t" << firstDataBlock);
    TRACE_STREAM(structuringScope, 3, "\tLast block of DATA:\t" << lastDataBlock);
    TRACE_STREAM(structuringScope, 3, "\tMemory, which is not used for data:\t" << memoryNotUsedForData << "%");
}
