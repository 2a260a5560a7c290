/*
 * Fills the open collection of one result data source and numbers the records it stores. When
 * CopyResultDataToCollection answers COLLECTION_NEEDED, the record has not been stored, and
 * AttachEmptyDataRecord must bring an empty collection before it is offered again. currentId and
 * idChangePending carry a new id from the record that starts it to the next attach, which reports
 * it.
 */
#include "SourceInformation.h"

#include "Assertion.h"
#include "DataCollection.h"
#include "ReStoCalculate.h"
#include "Trace.h"

namespace
{
TraceScope sourceScope("ReStoSourceInformation");
}  // namespace

SourceInformation::SourceInformation(int32_t processId, const std::string& name, uint16_t maxRecordSize)
    : processId(processId), name(name), maxRecordSize(maxRecordSize), sourceId(processId)
{
}

SourceInformation::~SourceInformation() = default;

// Takes over the empty collection and gives back the previous one, or nullptr if none was open. If
// a new id was started since the last attach, it is returned in id, once; otherwise id is cleared.
std::unique_ptr<DataCollection> SourceInformation::AttachEmptyDataRecord(std::unique_ptr<DataCollection> empty,
                                                                         ResultDataId& id)
{
    if (empty == nullptr)
    {
        PANIC("SourceInformation::AttachEmptyDataRecord");
        id.Clear();
        return nullptr;
    }
    std::unique_ptr<DataCollection> previous = std::move(openCollection);
    openCollection = std::move(empty);
    openCollection->InitializeForWrite(static_cast<uint32_t>(sourceId));
    tickCounter = 0;
    if (idChangePending)
    {
        idChangePending = false;
        id.CopyFrom(currentId);
    }
    else
        id.Clear();
    return previous;
}

// An id without an analysis never starts anew. One with another analysis does, and one with the
// same analysis does only if it has a run and that run differs.
bool SourceInformation::StartsNewId(const ResultDataId& id) const
{
    return !id.Equals(currentId) && id.HasAnaId() && (!id.SameAnaId(currentId) || (!id.SameRunId(currentId) && id.HasRunId()));
}

SourceInformation::CopyResult SourceInformation::CopyResultDataToCollection(uint8_t* record, uint16_t length,
                                                                            const ResultDataId& id)
{
    // No reader's buffer takes a record above the maximum size: it would reach the reader cut.
    if (length > maxRecordSize)
    {
        PANIC("SourceInformation::CopyResultDataToCollection length");
        return CopyResult::REFUSED;
    }
    // The consecutive number takes the first 4 bytes of every record.
    if (length < DataCollection::CONSECUTIVE_NUMBER_SIZE)
    {
        TRACE_STREAM(sourceScope, 1,
                     "SourceInformation::CopyResultDataToCollection record of '" << name << "' too short: " << length
                                                                                 << " bytes, dropped");
        return CopyResult::REFUSED;
    }
    if (openCollection == nullptr)
        return CopyResult::COLLECTION_NEEDED;
    if (StartsNewId(id))
    {
        // Going on here would mix the records of two ids in one collection, or overwrite a pending
        // id before an attach has reported it.
        if (idChangePending || openCollection->GetNumberOfWrittenEntries() != 0)
            return CopyResult::COLLECTION_NEEDED;
        currentId.CopyFrom(id);
        idChangePending = true;
    }
    if (!openCollection->CopyToCollection(record, length, nextConsecNumber))
        return CopyResult::COLLECTION_NEEDED;
    // Advanced only after the record is stored, so a record that did not fit leaves no gap and
    // gets the same number when offered again.
    ReStoDef::NextConsecNumber(nextConsecNumber);
    return CopyResult::STORED;
}

uint32_t SourceInformation::GetNumberOfOpenEntries() const
{
    return openCollection != nullptr ? openCollection->GetNumberOfWrittenEntries() : 0;
}
