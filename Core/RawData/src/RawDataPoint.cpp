#include "RawDataPoint.h"

#include <ostream>
#include <typeinfo>

#include "Assertion.h"
#include "SerializeBase.h"

namespace
{
// The print form splits the ticks by the largest 32-bit value (not 2^32), as the controllers read it.
constexpr int64_t TICKS_DIVISOR = 4294967295LL;
}  // namespace

RawDataPoint::RawDataPoint(uint16_t kind) : RawDataItem(kind) {}

RawDataPoint::~RawDataPoint() = default;

void RawDataPoint::CopyTimeStamp(const RawDataTimeStamp& stamp)
{
    // A derived stamp held would keep its own fields beside the copied ones: it is replaced.
    const RawDataTimeStamp* held = timeStamp.get();
    if (held != nullptr && typeid(*held) == typeid(RawDataTimeStamp))
        *timeStamp = stamp;
    else
        timeStamp = std::make_unique<RawDataTimeStamp>(stamp);
}

uint32_t RawDataPoint::GetRunId() const { return timeStamp ? timeStamp->GetRunId() : 0; }

int64_t RawDataPoint::GetTicks() const { return timeStamp ? timeStamp->GetTicks() : 0; }

void RawDataPoint::Serialize(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    if (headerFormat == HEADER_ITEM)
    {
        RawDataItem::Serialize(mode, cursor, remaining);
    }
    else if (headerFormat == HEADER_TICKS)
    {
        // Without a stamp the ticks are written as 0, so that the bytes keep the size that the size
        // pass counted.
        int64_t ticks = GetTicks();
        if (!timeStamp && mode != SerializeBase::MODE_SIZE)
            PANIC("RawData: Point without TimeStamp");
        SerializeBase::serialize64(ticks, mode, cursor, remaining);
        if (mode == SerializeBase::MODE_READ && timeStamp)
            timeStamp->SetTicks(ticks);
    }
    SerializeValue(mode, cursor, remaining);
}

void RawDataPoint::Print(std::ostream& out) const
{
    RawDataItem::Print(out);
    const int64_t ticks = GetTicks();
    out << ", runID " << GetRunId() << ", ticks " << ticks / TICKS_DIVISOR << " " << ticks % TICKS_DIVISOR << " : ";
    PrintValue(out);
}
