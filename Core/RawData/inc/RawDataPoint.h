#pragma once

#include <cstdint>
#include <memory>

#include "RawDataItem.h"
#include "RawDataTimeStamp.h"

// One sample of a raw-data source: an item with a value of its kind and, once the raw-data timer has
// seen it, a time stamp, which it owns. What it writes before its value depends on its header format:
// 0 nothing, 1 the item header, 2 the stamp's ticks (int64). A value: used by one thread at a time, its
// holder's (the source, the signal that carries it, the manager's source object).
class RawDataPoint : public RawDataItem
{
public:
    static constexpr int32_t HEADER_NONE = 0;
    static constexpr int32_t HEADER_ITEM = 1;
    static constexpr int32_t HEADER_TICKS = 2;

    explicit RawDataPoint(uint16_t kind);
    RawDataPoint(const RawDataPoint&) = delete;
    ~RawDataPoint() override;

    // The header of the format, then the value.
    void Serialize(int32_t mode, uint8_t*& cursor, uint32_t& remaining) final;
    // The item form, ", runID " run id ", ticks " the quotient and the remainder of the ticks by
    // 4294967295, " : " and the value.
    void Print(std::ostream& out) const final;

    RawDataTimeStamp* GetTimeStamp() const { return timeStamp.get(); }
    // Keeps the stamp; a stamp attached before is deleted.
    void AttachTimeStamp(std::unique_ptr<RawDataTimeStamp> stamp) { timeStamp = std::move(stamp); }
    // Keeps a copy of the stamp: in the plain stamp the point holds already, else in a new one.
    void CopyTimeStamp(const RawDataTimeStamp& stamp);
    // The stamp's run id, 0 without a stamp.
    uint32_t GetRunId() const;
    // The stamp's ticks, 0 without a stamp.
    int64_t GetTicks() const;
    void SetHeaderFormat(int32_t format) { headerFormat = format; }
    int32_t GetHeaderFormat() const { return headerFormat; }

protected:
    // One pass over the value alone.
    virtual void SerializeValue(int32_t mode, uint8_t*& cursor, uint32_t& remaining) = 0;
    // The value's print form after " : ".
    virtual void PrintValue(std::ostream& out) const = 0;

private:
    std::unique_ptr<RawDataTimeStamp> timeStamp;
    int32_t headerFormat = HEADER_ITEM;
};
