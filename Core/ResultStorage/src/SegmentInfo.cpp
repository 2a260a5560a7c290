#include "SegmentInfo.h"

#include "Assertion.h"
#include "FatSegment.h"
#include "SegmentSourceInfo.h"
#include "Trace.h"
#include "TraceScope.h"

namespace
{
TraceScope segmentScope("ReStoSegmentInfo");
}  // namespace

SegmentInfo::SegmentInfo(uint16_t number) : number(number)
{
    if ((number & 0x8000u) != 0)
        PANIC("SegmentInfo: Constructor");
}

SegmentInfo::~SegmentInfo() = default;

SegmentSourceInfo* SegmentInfo::Find(int32_t sourceId) const
{
    const auto found = sources.find(sourceId);
    return found != sources.end() ? found->second.get() : nullptr;
}

void SegmentInfo::AddNewSource(int32_t sourceId)
{
    if (sources.contains(sourceId))
    {
        PANIC("SegmentInfo::AddNewSource source exit");
        return;
    }
    sources.emplace(sourceId, std::make_unique<SegmentSourceInfo>(sourceId));
}

void SegmentInfo::RemoveSource(int32_t sourceId)
{
    sources.erase(sourceId);
}

void SegmentInfo::AddOpenCu(int32_t sourceId, int32_t cuId, SegmentCuOperatorInterface* cuOperator)
{
    SegmentSourceInfo* source = Find(sourceId);
    if (source == nullptr)
    {
        PANIC("SegmentInfo::AddOpenCu");
        return;
    }
    source->AddCu(static_cast<int16_t>(number), cuId, cuOperator);
}

void SegmentInfo::RemoveOpenCu(int32_t sourceId, int32_t cuId)
{
    SegmentSourceInfo* source = Find(sourceId);
    if (source == nullptr)
    {
        PANIC("SegmentInfo::RemoveOpenCu");
        return;
    }
    source->RemoveCu(cuId);
}

void SegmentInfo::AttachFatSegment(std::unique_ptr<FatSegment> given, bool fresh)
{
    TRACE_STREAM(segmentScope, 2, "ReStoSegmentInfo(" << number << "): AttachFatSegment");
    if (fat != nullptr)
    {
        PANIC("SegmentInfo::AttachFatSegment");
        return;
    }
    fat = std::move(given);
    if (fresh)
    {
        fat->Clear();
        for (const auto& [id, source] : sources)
            source->ResetSourceInfo();
        return;
    }
    if (!AnyCuOpen())
        return;
    for (const auto& [id, source] : sources)
        source->RepositionReaders(*fat);
}

void SegmentInfo::CloneAttachedFatSegment(FatSegment& clone) const
{
    TRACE_STREAM(segmentScope, 2, "ReStoSegmentInfo(" << number << "): CloneAttachedFatSegment");
    if (fat == nullptr)
    {
        PANIC("SegmentInfo::CloneAttachedFatSegment");
        return;
    }
    fat->CreateAClone(clone);
}

std::unique_ptr<FatSegment> SegmentInfo::DetachFatSegment()
{
    TRACE_STREAM(segmentScope, 2, "ReStoSegmentInfo(" << number << "): DetachFatSegment");
    if (fat == nullptr)
        PANIC("SegmentInfo::DetachFatSegment");
    return std::move(fat);
}

bool SegmentInfo::AnyCuOpen() const
{
    for (const auto& [id, source] : sources)
    {
        if (source->HasReaders())
            return true;
    }
    return false;
}

bool SegmentInfo::HasSourceData(int32_t sourceId) const
{
    const SegmentSourceInfo* source = Find(sourceId);
    return source != nullptr && source->HasData();
}

bool SegmentInfo::CuAtSegmentEnd(int32_t sourceId, int32_t cuId) const
{
    const SegmentSourceInfo* source = Find(sourceId);
    if (source == nullptr)
        return false;
    const SegmentCuInfo* reader = source->FindCu(cuId);
    return reader == nullptr || reader->GetState() == SegmentCuInfo::AT_END;
}

bool SegmentInfo::GetSourceRange(int32_t sourceId, int16_t& firstPosition, uint32_t& first, uint32_t& last) const
{
    const SegmentSourceInfo* source = Find(sourceId);
    if (source == nullptr || !source->HasData())
        return false;
    firstPosition = source->GetFirstPosition();
    first = source->GetFirstNumber();
    last = source->GetLastNumber();
    return true;
}

bool SegmentInfo::ContainsConsec(int32_t sourceId, uint32_t consecNumber) const
{
    const SegmentSourceInfo* source = Find(sourceId);
    return source != nullptr && source->ContainsConsec(consecNumber);
}

bool SegmentInfo::MakeEntry(int32_t sourceId, uint32_t first, uint32_t last, uint32_t length, int16_t& position)
{
    if (fat == nullptr)
    {
        PANIC("SegmentInfo::MakeEntry");
        return false;
    }
    SegmentSourceInfo* source = Find(sourceId);
    if (source == nullptr)
    {
        PANIC("SegmentInfo::MakeEntry source does not exit");
        return false;
    }
    return source->MakeEntry(*fat, first, last, length, position);
}

bool SegmentInfo::ReadSourceEntry(int32_t sourceId, int32_t cuId, int16_t& position, uint32_t& length)
{
    SegmentSourceInfo* source = Find(sourceId);
    if (source == nullptr)
        return false;
    if (fat == nullptr)
    {
        PANIC("SegmentInfo::ReadSourceEntry");
        return false;
    }
    SegmentCuInfo* reader = source->FindCu(cuId);
    return reader != nullptr && reader->ReadEntry(*fat, position, length);
}

bool SegmentInfo::SetReadPositionByConsec(int32_t sourceId, int32_t cuId, uint32_t consecNumber)
{
    SegmentSourceInfo* source = Find(sourceId);
    return source != nullptr && source->SetReadPositionByConsec(cuId, fat.get(), consecNumber);
}

void SegmentInfo::SegmentSourceInfosTraceOut(uint16_t segment) const
{
    TRACE_STREAM(segmentScope, 1, "SegmentInfo::SegmentSourceInfosTraceOut(full segment=" << segment << ")");
    for (const auto& [id, source] : sources)
    {
        if (source->HasData())
            TRACE_STREAM(segmentScope, 1,
                         "SegmentSourceInfosTraceOut"
                             << "(" << segment << ")"
                             << " SourceId=" << id << " consec " << source->GetFirstNumber() << " to "
                             << source->GetLastNumber());
    }
}
