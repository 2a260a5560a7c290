#pragma once

#include <cstdint>
#include <map>
#include <memory>

class FatSegment;
class SegmentCuOperatorInterface;
class SegmentSourceInfo;

// What the segment operator knows of one segment of the ring buffer: its FAT segment while that is in
// memory, and per registered source the source's FAT positions, numbers and readers there. Owned by the
// segment operator; used only on the thread of the result data process.
class SegmentInfo
{
public:
    // Panics "SegmentInfo: Constructor" for a number of 32768 or more.
    explicit SegmentInfo(uint16_t number);
    virtual ~SegmentInfo();
    SegmentInfo(const SegmentInfo&) = delete;
    SegmentInfo& operator=(const SegmentInfo&) = delete;

    void AddNewSource(int32_t sourceId);
    void RemoveSource(int32_t sourceId);
    void AddOpenCu(int32_t sourceId, int32_t cuId, SegmentCuOperatorInterface* cuOperator);
    void RemoveOpenCu(int32_t sourceId, int32_t cuId);
    // Fresh: the segment is written anew, so the FAT is cleared and no source has data here. Else the FAT
    // was read back and every reader here is positioned anew.
    void AttachFatSegment(std::unique_ptr<FatSegment> fat, bool fresh);
    void CloneAttachedFatSegment(FatSegment& clone) const;
    std::unique_ptr<FatSegment> DetachFatSegment();
    bool HasFatSegment() const { return fat != nullptr; }
    bool AnyCuOpen() const;
    bool HasSourceData(int32_t sourceId) const;
    // The reader of the source has no place here or is at the end.
    bool CuAtSegmentEnd(int32_t sourceId, int32_t cuId) const;
    bool GetSourceRange(int32_t sourceId, int16_t& firstPosition, uint32_t& first, uint32_t& last) const;
    bool ContainsConsec(int32_t sourceId, uint32_t number) const;
    // The FAT position of a data collection of the source; false when the FAT is full.
    bool MakeEntry(int32_t sourceId, uint32_t first, uint32_t last, uint32_t length, int16_t& position);
    // The reader's next entry: its FAT position and data length.
    bool ReadSourceEntry(int32_t sourceId, int32_t cuId, int16_t& position, uint32_t& length);
    bool SetReadPositionByConsec(int32_t sourceId, int32_t cuId, uint32_t number);
    void SegmentSourceInfosTraceOut(uint16_t segment) const;

    uint16_t GetNumber() const { return number; }

private:
    SegmentSourceInfo* Find(int32_t sourceId) const;

    uint16_t number;
    std::unique_ptr<FatSegment> fat;
    std::map<int32_t, std::unique_ptr<SegmentSourceInfo>> sources;
};
