#pragma once

#include <cstdint>

class FatSegmentReadInterface;
class SegmentCuOperatorInterface;

// The read position of one reader in the segment it currently reads: the FAT entry it is at, whether
// that entry itself or the one after it comes next, and whether it waits for the segment's FAT, has an
// entry to read or is at the end. Owned by the segment's source information; used only on the thread
// of the result data process.
class SegmentCuInfo
{
public:
    enum State : int32_t
    {
        WAITING_FOR_FAT = 0,
        ENTRY_AVAILABLE = 1,
        AT_END = 2,
    };

    // The reader starts at the end; the operator (may be null) is told its segment.
    SegmentCuInfo(int16_t segment, int32_t cuId, SegmentCuOperatorInterface* cuOperator);
    virtual ~SegmentCuInfo();
    SegmentCuInfo(const SegmentCuInfo&) = delete;
    SegmentCuInfo& operator=(const SegmentCuInfo&) = delete;

    void SetState(State value, uint32_t number);
    // A new entry of the source in the segment: a reader at the end now has it to read.
    void NewEntry(int16_t position);
    // The next entry to read: its position and data length; false when there is none.
    bool ReadEntry(FatSegmentReadInterface& fat, int16_t& position, uint32_t& length);
    // Positions the reader at the entry from start that holds number (0: at start). Without a FAT the
    // reader waits for it and keeps the number.
    void SetReadPosition(FatSegmentReadInterface* fat, int16_t start, uint32_t number);

    State GetState() const { return state; }
    uint32_t GetStoredNumber() const { return storedNumber; }
    int16_t GetPosition() const { return position; }
    bool IsFirst() const { return first; }

private:
    void Notify(bool available, int16_t segmentNumber);

    int32_t cuId;
    int16_t segment;
    SegmentCuOperatorInterface* cuOperator;
    int16_t position = -1;
    bool first = true;
    State state = AT_END;
    uint32_t storedNumber = 0;
};
