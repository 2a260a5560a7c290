#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "SegmentCuInfo.h"

class FatSegmentReadInterface;
class FatSegmentWriteInterface;
class SegmentCuOperatorInterface;

// What one segment holds of one result source: the FAT positions of its first and last data collection
// there, their consecutive-number range, and the readers of the source that are in the segment. Owned
// by the segment information; used only on the thread of the result data process.
class SegmentSourceInfo
{
public:
    explicit SegmentSourceInfo(int32_t sourceId);
    virtual ~SegmentSourceInfo();
    SegmentSourceInfo(const SegmentSourceInfo&) = delete;
    SegmentSourceInfo& operator=(const SegmentSourceInfo&) = delete;

    void AddCu(int16_t segment, int32_t cuId, SegmentCuOperatorInterface* cuOperator);
    void RemoveCu(int32_t cuId);
    // The segment is written anew: no data, and no reader may still be here.
    void ResetSourceInfo();
    // Enters a data collection of the source into the FAT, as the first entry of the source here or
    // behind its last; its position. False, nothing changed, when the FAT is full.
    bool MakeEntry(FatSegmentWriteInterface& fat, uint32_t first, uint32_t last, uint32_t length, int16_t& position);
    bool SetReadPositionByConsec(int32_t cuId, FatSegmentReadInterface* fat, uint32_t number);
    // Positions every reader anew from its stored number, once the FAT is back in memory.
    void RepositionReaders(FatSegmentReadInterface& fat);

    bool HasData() const { return firstPosition != -1; }
    bool HasReaders() const { return !readers.empty(); }
    bool ContainsConsec(uint32_t number) const;
    // The reader's place here, or null.
    SegmentCuInfo* FindCu(int32_t cuId) const;

    int32_t GetSourceId() const { return sourceId; }
    uint32_t GetFirstNumber() const { return firstNumber; }
    uint32_t GetLastNumber() const { return lastNumber; }
    int16_t GetFirstPosition() const { return firstPosition; }

private:
    // The entry was made at the last position.
    void EntryMade(uint32_t first, uint32_t last);

    std::map<int32_t, std::unique_ptr<SegmentCuInfo>> readers;
    int32_t sourceId;
    uint32_t firstNumber = 0;
    uint32_t lastNumber = 0;
    int16_t firstPosition = -1;
    int16_t lastPosition = -1;
};
