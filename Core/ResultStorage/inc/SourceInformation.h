#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ResultDataId.h"

class DataCollection;

// One registered result source: it packs the source's records into its open data collection, numbers
// them, and marks the collection in which a new analysis or run of the source begins, so that each
// begins in a collection of its own. It owns its open collection. Used only on the thread of the result
// data process.
class SourceInformation
{
public:
    // What became of a record given to CopyResultDataToCollection.
    enum class CopyResult
    {
        STORED,
        // Not stored: attach an empty collection (AttachEmptyDataRecord) and store it again.
        COLLECTION_NEEDED,
        // Not stored and never to be: longer than the maximum record size, or too short to hold its
        // consecutive number.
        REFUSED,
    };

    SourceInformation(int32_t processId, const std::string& name, uint16_t maxRecordSize);
    ~SourceInformation();
    SourceInformation(const SourceInformation&) = delete;
    SourceInformation& operator=(const SourceInformation&) = delete;

    // The empty collection becomes the open one, prepared for the source's records; the previous one
    // comes back, with id set to the id it begins (all 0 unless it is the first collection of a new
    // analysis or run). None panics "SourceInformation::AttachEmptyDataRecord".
    std::unique_ptr<DataCollection> AttachEmptyDataRecord(std::unique_ptr<DataCollection> empty, ResultDataId& id);
    // Stores the record under the next consecutive number, which also goes into its first 4 bytes.
    CopyResult CopyResultDataToCollection(uint8_t* record, uint16_t length, const ResultDataId& id);

    uint16_t GetMaxRecordSize() const { return maxRecordSize; }
    int32_t GetProcessId() const { return processId; }
    const std::string& GetName() const { return name; }
    int32_t GetSourceId() const { return sourceId; }
    // Records in the open collection; 0 without one.
    uint32_t GetNumberOfOpenEntries() const;
    // The open collection's ticks of the storage timer; 0 again when a collection is attached.
    uint16_t IncreaseTickCounter() { return ++tickCounter; }
    uint16_t GetTickCounter() const { return tickCounter; }
    uint32_t GetNextConsecNumber() const { return nextConsecNumber; }
    // Where the numbering goes on: the number the next stored record gets.
    void SetNextConsecNumber(uint32_t number) { nextConsecNumber = number; }

private:
    // Whether a record of id begins a new analysis or run against the current id.
    bool StartsNewId(const ResultDataId& id) const;

    int32_t processId;
    std::string name;
    uint16_t maxRecordSize;
    int32_t sourceId;
    ResultDataId currentId;
    bool idChangePending = false;
    std::unique_ptr<DataCollection> openCollection;
    uint16_t tickCounter = 0;
    uint32_t nextConsecNumber = 1;
};
