#pragma once

#include <cstdint>
#include <iosfwd>

// The common base of raw-data descriptions and points: the kind code, the number of the source the
// item belongs to and the serialized size of the whole item. An item writes itself big endian through
// the passes of SerializeBase (size, read, write). A value: each object is used by one thread at a
// time, its holder's.
class RawDataItem
{
public:
    explicit RawDataItem(uint16_t kind);
    RawDataItem(const RawDataItem& other) = default;
    RawDataItem& operator=(const RawDataItem&) = delete;

    // One pass of SerializeBase over the item. Here the item header: source number, then the size of
    // the whole item, which a write or read pass first counts with a size pass and stores.
    virtual void Serialize(int32_t mode, uint8_t*& cursor, uint32_t& remaining);
    virtual ~RawDataItem();
    // "no. " source number ", type " kind.
    virtual void Print(std::ostream& out) const;

    void SetSourceNumber(uint16_t number) { sourceNumber = number; }
    uint16_t GetSourceNumber() const { return sourceNumber; }
    uint16_t GetKind() const { return kind; }
    uint16_t GetSize() const { return size; }

    // The byte count of a size pass over the whole item.
    uint32_t SerializedSize();

protected:
    // Before a read or write pass: the size field becomes the byte count of the whole item.
    void UpdateSize(int32_t mode);

    uint16_t kind;

private:
    uint16_t sourceNumber = 0;
    uint16_t size = 0;
};
