#include "OpenCuInformation.h"

#include "Assertion.h"
#include "DataCollection.h"
#include "SendResultDataSignal.h"
#include "Trace.h"

namespace
{
TraceScope openCuScope("ReStoOpenCuInformation");
}  // namespace

OpenCuInformation::OpenCuInformation(const std::string& sourceName, int32_t controllerId, int32_t cuId,
                                     int32_t sourceId, uint16_t maxRecordSize)
    : sourceName(sourceName), controllerId(controllerId), cuId(cuId), maxRecordSize(maxRecordSize), sourceId(sourceId)
{
}

OpenCuInformation::~OpenCuInformation()
{
    for (SendResultDataSignal* request : waitingRequests)
        request->free();
}

bool OpenCuInformation::AddRequest(SendResultDataSignal* request)
{
    waitingRequests.push_back(request);
    SendNextPossibleRecord();
    if (state == STATE_IDLE && !waitingRequests.empty())
    {
        state = STATE_REQUESTED;
        return true;
    }
    return false;
}

std::unique_ptr<DataCollection> OpenCuInformation::EnterDataCollectionRecord(std::unique_ptr<DataCollection> entered)
{
    if (entered == nullptr)
    {
        PANIC("OpenCuInformation::EnterDataCollectionRecord");
        return nullptr;
    }
    std::unique_ptr<DataCollection> replaced = std::move(collection);
    collection = std::move(entered);
    state = STATE_PRESENT;
    SendNextPossibleRecord();
    return replaced;
}

std::unique_ptr<DataCollection> OpenCuInformation::TakeDataCollection()
{
    state = STATE_IDLE;
    return std::move(collection);
}

void OpenCuInformation::SendNextPossibleRecord()
{
    while (state == STATE_PRESENT && !waitingRequests.empty())
    {
        SendResultDataSignal* request = waitingRequests.front();
        uint8_t* buffer = nullptr;
        uint16_t length = 0;
        uint16_t capacity = 0;
        bool owns = false;
        request->TakeMessage(buffer, length, capacity, owns);
        uint32_t recordLength = 0;
        if (!collection->CopyFromCollection(buffer, capacity, recordLength))
        {
            request->AttachMessage(buffer, length, capacity, owns);
            state = STATE_IDLE;
            return;
        }
        request->AttachMessage(buffer, static_cast<uint16_t>(recordLength), capacity, owns);
        waitingRequests.pop_front();
        TRACE_STREAM(openCuScope, 1, "ReSto::SendNextPossibleRecord (Source:" << sourceId << "; Socket:" << cuId << ")");
        request->ReturnToSender();
    }
}
