#pragma once

#include <cstdint>

// What a result source uses of its open data collection: prepare it for writing and append records.
// Used on the thread of the result data process.
class DataCollectionWriteInterface
{
public:
    virtual ~DataCollectionWriteInterface() = default;
    // Empties the collection for the records of sourceId.
    virtual void InitializeForWrite(uint32_t sourceId) = 0;
    // Appends the record under consecutiveNumber, which also goes into the record's first 4 bytes; false,
    // nothing changed, when it does not fit.
    virtual bool CopyToCollection(uint8_t* record, uint16_t length, uint32_t consecutiveNumber) = 0;
    // The records written since InitializeForWrite.
    virtual uint32_t GetNumberOfWrittenEntries() const = 0;
};
