#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

class DataCollection;
class SendResultDataSignal;

// One open result unit: its empty buffers waiting for records, oldest first, and the data collection
// read for it, from which it fills them record by record. State 0 idle, 1 collection requested, 2
// collection present. It owns its waiting requests (deleted with their buffers) and its collection.
// Used only on the thread of the result data process.
class OpenCuInformation
{
public:
    enum State : int32_t
    {
        STATE_IDLE = 0,
        STATE_REQUESTED = 1,
        STATE_PRESENT = 2,
    };

    OpenCuInformation(const std::string& sourceName, int32_t controllerId, int32_t cuId, int32_t sourceId,
                      uint16_t maxRecordSize);
    ~OpenCuInformation();
    OpenCuInformation(const OpenCuInformation&) = delete;
    OpenCuInformation& operator=(const OpenCuInformation&) = delete;

    // Queues the request and serves what it can; true when a data collection must now be requested for
    // the unit.
    bool AddRequest(SendResultDataSignal* request);
    // The collection (none panics "OpenCuInformation::EnterDataCollectionRecord") replaces the held one,
    // which comes back for the caller to give back, and the waiting requests are served from it.
    std::unique_ptr<DataCollection> EnterDataCollectionRecord(std::unique_ptr<DataCollection> collection);
    // Hands the held collection out (none when there is none); the state becomes idle.
    std::unique_ptr<DataCollection> TakeDataCollection();
    // Fills the waiting requests, oldest first, with the collection's next records and returns each to
    // its sender; when the collection has no record left the state becomes idle and the oldest request
    // keeps waiting.
    void SendNextPossibleRecord();

    int32_t GetState() const { return state; }
    const std::string& GetSourceName() const { return sourceName; }
    int32_t GetControllerId() const { return controllerId; }
    int32_t GetCuId() const { return cuId; }
    uint16_t GetMaxRecordSize() const { return maxRecordSize; }
    int32_t GetSourceId() const { return sourceId; }
    size_t GetNumberOfWaitingRequests() const { return waitingRequests.size(); }
    bool HoldsDataCollection() const { return collection != nullptr; }

private:
    std::deque<SendResultDataSignal*> waitingRequests;
    int32_t state = STATE_IDLE;
    std::unique_ptr<DataCollection> collection;
    std::string sourceName;
    int32_t controllerId;
    int32_t cuId;
    uint16_t maxRecordSize;
    int32_t sourceId;
};
