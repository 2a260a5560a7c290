#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "DataCollection.h"
#include "EventSignal.h"
#include "ReStoByteOrder.h"
#include "ReStoRecordBase.h"
#include "ResultDataId.h"
#include "SegmentOperator.h"

// The events sent while it lives ("V11025:501@7": type, number, parameter, controller). Used on the
// test's thread.
class LostDataEvents
{
public:
    LostDataEvents() { EventSignal::setSendEventHandlers(&Record, nullptr); }
    ~LostDataEvents()
    {
        EventSignal::setSendEventHandlers(nullptr, nullptr);
        Events().clear();
    }
    static std::vector<std::string>& Events()
    {
        static std::vector<std::string> events;
        return events;
    }

private:
    static uint8_t Record(int32_t type, int32_t number, int32_t parameter, int32_t controller, int32_t, bool)
    {
        Events().push_back(std::string(1, static_cast<char>(type)) + std::to_string(number) + ":" +
                           std::to_string(parameter) + "@" + std::to_string(controller));
        return 1;
    }
};

// A segment operator over a medium in memory: the test writes collections, collects the requests and
// lets the stand-in storage carry them out in the order they are sent; read collections are delivered
// to their units, which ask again at once. Requests the test holds back wait until it lets them go.
// Used on the test's thread.
class SegmentOperatorBench
{
public:
    static constexpr uint16_t SEGMENTS = 5;
    static constexpr uint16_t ENTRIES = 4;
    static constexpr uint16_t COLLECTION_SIZE = 1024;

    SegmentOperatorBench() : segments(SEGMENTS, ENTRIES, COLLECTION_SIZE, 100) {}
    // The requests still held go with their objects, as the storage access deletes what it still holds.
    ~SegmentOperatorBench()
    {
        for (ReStoRecordBase* request : held)
            delete request;
    }
    SegmentOperatorBench(const SegmentOperatorBench&) = delete;
    SegmentOperatorBench& operator=(const SegmentOperatorBench&) = delete;

    // One collection of the source with the records first to last (each 10 bytes, its number in front);
    // the segment reused for it, or -1.
    int16_t Write(int32_t source, uint32_t first, uint32_t last, const ResultDataId& id = ResultDataId())
    {
        std::unique_ptr<DataCollection> collection = segments.GetFreeDataCollection();
        collection->InitializeForWrite(static_cast<uint32_t>(source));
        for (uint32_t number = first; number <= last; ++number)
        {
            uint8_t record[10] = {};
            EXPECT_TRUE(collection->CopyToCollection(record, sizeof record, number));
        }
        const int16_t reused = segments.HandOverWrittenDataCollection(collection, id);
        EXPECT_EQ(nullptr, collection);
        return reused;
    }
    // Writes one collection of one record per number, for first to last.
    void WriteEach(int32_t source, uint32_t first, uint32_t last)
    {
        for (uint32_t number = first; number <= last; ++number)
            (void)Write(source, number, number);
    }

    // Writes one collection of one record per number and serves after each, as a controller that
    // drains at once.
    void WriteEachServed(int32_t source, uint32_t first, uint32_t last)
    {
        for (uint32_t number = first; number <= last; ++number)
        {
            (void)Write(source, number, number);
            (void)Serve();
        }
    }

    // Collects the requests due and carries them out in sending order, until none is left; the texts
    // of the requests sent ("W D 2/1": write, data, segment 2, position 1; "R F 0": read the FAT of 0).
    std::vector<std::string> Serve()
    {
        std::vector<std::string> sent;
        for (;;)
        {
            std::list<ReStoRecordBase*> requests;
            segments.CollectRequests(requests);
            if (requests.empty())
                return sent;
            while (!requests.empty())
            {
                ReStoRecordBase* request = requests.back();
                requests.pop_back();
                sent.push_back(Text(*request));
                if (hold && hold(*request))
                    held.push_back(request);
                else
                    Answer(request);
            }
        }
    }
    // Lets the held requests go, in order, then serves what follows.
    std::vector<std::string> Release()
    {
        std::vector<ReStoRecordBase*> going;
        going.swap(held);
        for (ReStoRecordBase* request : going)
            Answer(request);
        return Serve();
    }

    // The unit reads from its source and asks for the next data at once after each delivery.
    void Open(int32_t controller, int32_t cuId, int32_t source)
    {
        segments.OpenSourceForReadAccess(controller, cuId, source);
        segments.SetReadDataRequest(cuId);
    }

    static std::string Text(const ReStoRecordBase& request)
    {
        const bool write = request.GetAccess() == ReStoRecordBase::WRITE_REQUESTED;
        std::string text = std::string(write ? "W " : "R ") + (request.GetArea() == ReStoRecordBase::AREA_FAT ? "F " : "D ") +
                           std::to_string(request.GetSegment());
        if (request.GetArea() == ReStoRecordBase::AREA_DATA)
            text += "/" + std::to_string(request.GetEntry());
        return text;
    }

    SegmentOperator segments;
    // The numbers of the records each unit got, in order.
    std::map<int32_t, std::vector<uint32_t>> delivered;
    // Whether the units ask for the next data after each delivery.
    bool draining = true;
    // Which requests the storage holds back.
    std::function<bool(const ReStoRecordBase&)> hold;
    std::vector<ReStoRecordBase*> held;

private:
    void Answer(ReStoRecordBase* request)
    {
        uint8_t* buffer = nullptr;
        uint32_t length = 0;
        request->DetachBeforeWorkWithRingBuffer(buffer, length);
        const auto key = std::make_tuple(request->GetArea(), request->GetSegment(),
                                         request->GetArea() == ReStoRecordBase::AREA_DATA ? request->GetEntry() : 0);
        if (request->GetAccess() == ReStoRecordBase::WRITE_REQUESTED)
            medium[key].assign(buffer, buffer + length);
        else
        {
            const std::vector<uint8_t>& stored = medium[key];
            std::copy_n(stored.begin(), std::min<size_t>(stored.size(), length), buffer);
        }
        request->AttachAfterWorkWithRingBuffer(buffer);
        request->CompleteRequest();
        std::unique_ptr<DataCollection> collection = segments.HandOverFinishedRingBufferAccess(request);
        if (collection == nullptr)
            return;
        uint8_t record[COLLECTION_SIZE];
        uint32_t recordLength = 0;
        while (collection->CopyFromCollection(record, sizeof record, recordLength))
            delivered[collection->GetCuId()].push_back(ReStoByteOrder::GetBigU32(record));
        const int32_t cuId = collection->GetCuId();
        segments.ReturnDataCollection(collection);
        if (draining)
            segments.SetReadDataRequest(cuId);
    }

    std::map<std::tuple<int32_t, int16_t, int16_t>, std::vector<uint8_t>> medium;
};

// Numbers first to last.
inline std::vector<uint32_t> Numbers(uint32_t first, uint32_t last)
{
    std::vector<uint32_t> numbers;
    for (uint32_t number = first; number <= last; ++number)
        numbers.push_back(number);
    return numbers;
}
