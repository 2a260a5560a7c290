#pragma once

#include <cstdint>
#include <memory>

class RawDataHeader;
class RawDataItem;

// The memory in which one raw-data record is built: room for the header first, then the items
// appended while they fit; finishing stores the item count in the header and writes it at the start.
// The block belongs to the buffer until Release, after which it belongs to whoever took it with
// GetData. A value: used by one thread at a time, its owner's.
class RawDataRecordBuffer
{
public:
    static constexpr uint16_t SIGNAL_RECORD_SIZE = 1024;
    static constexpr uint16_t SCAN_RECORD_SIZE = 4380;

    explicit RawDataRecordBuffer(uint16_t capacity);
    RawDataRecordBuffer(const RawDataRecordBuffer&) = delete;
    RawDataRecordBuffer& operator=(const RawDataRecordBuffer&) = delete;
    // Frees the block unless it was released.
    virtual ~RawDataRecordBuffer();

    // Keeps the header (not owned; it must outlive the record until Finish) and reserves its size.
    void SetHeader(RawDataHeader& newHeader);
    // Writes the item behind the others; false, with nothing changed, when it does not fit.
    bool Append(RawDataItem& item);
    // Stores the item count in the header and writes the header at the start.
    void Finish();
    // Empties the record: no header, no items, the whole capacity free.
    void Reset();
    // The block and the bytes used.
    void GetData(uint8_t*& data, uint32_t& length) const;
    // The header's id, 0 without a header.
    uint8_t GetHeaderId() const;
    // Forgets the block, which now belongs to whoever took it with GetData.
    void Release();
    // Takes a released block back (the one GetData gave out) and empties the record.
    void Adopt(uint8_t* block);

    int32_t GetItemCount() const { return itemCount; }
    uint16_t GetFree() const { return freeBytes; }

private:
    std::unique_ptr<uint8_t[]> memory;
    uint8_t* writePosition;
    uint16_t freeBytes;
    uint16_t capacity;
    RawDataHeader* header = nullptr;
    int32_t itemCount = 0;
    int32_t headerSize = 0;
};
