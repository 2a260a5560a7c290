#include "RingBufferManager.h"

#include "Assertion.h"
#include "ReStoCalculate.h"
#include "ReStoRecordBase.h"
#include "RingBufferAccess.h"
#include "RingBufferStructuring.h"
#include "Trace.h"

namespace
{
TraceScope managerScope("ReStoRingBufferManager");

// Stands in for a missing structuring, so that every block computation still has its numbers.
std::unique_ptr<RingBufferStructuring> EmptyStructuring()
{
    return std::make_unique<RingBufferStructuring>(1, 2, 1, 2, 1, 2, 1, 1, 1);
}
}  // namespace

RingBufferManager::RingBufferManager(int32_t storagePid, std::unique_ptr<RingBufferStructuring> chosen,
                                     const std::string& mediumName)
    : structuring(std::move(chosen)), mediumName(mediumName)
{
    if (structuring == nullptr)
    {
        PANIC("RingBufferManager::RingBufferManager");
        structuring = EmptyStructuring();
    }
    access = std::make_unique<RingBufferAccess>(storagePid, static_cast<int32_t>(structuring->GetFirstBlock()),
                                                static_cast<int32_t>(structuring->GetLastBlock()));
    TRACE_STREAM(managerScope, 1,
                 "ReStoRingBufferManager: Constructor"
                     << "\n\tDataCollectionSize\t" << GetDataCollectionSize() << "\n\tFirstFATBlock\t"
                     << structuring->GetFirstFatBlock() << "\n\tLastFATBlock\t" << structuring->GetLastFatBlock()
                     << "\n\tNumberOfBlocksPerFat\t" << structuring->GetBlocksPerFat() << "\n\tFirstDATABlock\t"
                     << structuring->GetFirstDataBlock() << "\n\tLastDATABlock\t" << structuring->GetLastDataBlock()
                     << "\n\tNumberOfSegments\t" << structuring->GetNumberOfSegments() << "\n\tNumberOfDataEntries\t"
                     << structuring->GetDataCollectionsPerSegment());
}

RingBufferManager::~RingBufferManager() = default;

int32_t RingBufferManager::CalculateRingBufferBlock(int32_t area, int16_t segment, int16_t entry) const
{
    if (segment < 0 || segment >= structuring->GetNumberOfSegments())
    {
        PANIC("RingBufferManager::CalculateRingBufferBlock: Segment Number");
        return 0;
    }
    if (area == ReStoRecordBase::AREA_FAT)
    {
        TRACE_STREAM(managerScope, 1, "ReStoRingBufferManager:SetRingBufferRequest FAT(FatNumber=" << segment << ")");
        return structuring->GetFirstFatBlock() + segment * structuring->GetBlocksPerFat();
    }
    if (area == ReStoRecordBase::AREA_DATA)
    {
        TRACE_STREAM(managerScope, 1,
                     "ReStoRingBufferManager:SetRingBufferRequest DATA(SegmentNum=" << segment << ", EntryNum=" << entry
                                                                                    << ")");
        if (entry < 0 || entry >= structuring->GetDataCollectionsPerSegment())
        {
            PANIC("RingBufferManager::CalculateRingBufferBlock: Fat position Number");
            return 0;
        }
        return structuring->GetFirstDataBlock() + entry * structuring->GetBlocksPerDataCollection() +
               segment * structuring->GetBlocksPerSegment();
    }
    PANIC("RingBufferManager::CalculateRingBufferBlock");
    return 0;
}

void RingBufferManager::SetRingBufferRequest(ReStoRecordBase* request)
{
    if (request->GetAccess() != ReStoRecordBase::READ_REQUESTED)
        TRACE_STREAM(managerScope, 1, "ReStoRingBufferManager: SetRingBufferRequest WRITE_TO");
    else
        TRACE_STREAM(managerScope, 1, "ReStoRingBufferManager: SetRingBufferRequest READ_FROM");
    request->SetStartBlock(CalculateRingBufferBlock(request->GetArea(), request->GetSegment(), request->GetEntry()));
    access->SetRequest(request);
}

ReStoRecordBase* RingBufferManager::GetRequestReply(const SigPlain& reply)
{
    return access->GetRequestReply(reply);
}

void RingBufferManager::CancelRequestsOfSegment(int16_t segment)
{
    access->CancelRequestsOfSegment(segment);
}

void RingBufferManager::GetMediumInfo(std::string& name, float& sizeInMiB) const
{
    name = mediumName;
    sizeInMiB = static_cast<float>(structuring->GetLastBlock() - structuring->GetFirstBlock()) / 2048.0f;
}

uint16_t RingBufferManager::GetDataCollectionSize() const
{
    return static_cast<uint16_t>(structuring->GetBlocksPerDataCollection() * ReStoCalculate::BLOCK_SIZE);
}

int16_t RingBufferManager::GetNumberOfSegments() const
{
    return structuring->GetNumberOfSegments();
}

int16_t RingBufferManager::GetDataCollectionsPerSegment() const
{
    return structuring->GetDataCollectionsPerSegment();
}
