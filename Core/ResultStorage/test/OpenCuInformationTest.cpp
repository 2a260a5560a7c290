/*
 * Exercises the read access of units to stored results: a manager opens and closes units by
 * socket, and a unit brings waiting requests together with collections of records. The helpers
 * send each request from the test process to itself, so a filled request comes back to the test's
 * own queue. ReturnedNumbers then empties that queue and shows which records were delivered and in
 * which order. The tests follow the unit's state, the requests left waiting and the ownership of
 * collections and buffers.
 */
#include "AsyncTraceLines.h"
#include "DataCollection.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "OpenCuInfoManager.h"
#include "OpenCuInformation.h"
#include "PanicRecorder.h"
#include "ReStoByteOrder.h"
#include "SendResultDataSignal.h"
#include "SourceInformation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int32_t CU = 40;
// Larger than the eight-byte records of these tests, so each record fits into a request.
constexpr uint16_t CAPACITY = 64;

// An empty request of the unit, received by the calling process from itself, so that it goes back
// there.
SendResultDataSignal* Request(uint8_t fill = 0)
{
    auto* request = new SendResultDataSignal(CU);
    auto* buffer = new uint8_t[CAPACITY];
    std::fill(buffer, buffer + CAPACITY, fill);
    // The length 0 marks the buffer as empty, and the last argument hands its ownership to the
    // signal.
    request->AttachMessage(buffer, 0, CAPACITY, true);
    OSUtil::Send(request, OSUtil::GetCurrentPid());
    return signalCast<SendResultDataSignal>(OSUtil::Receive(nullptr, 5000));
}

// A collection read back with the records numbered first, first + 1, ...
std::unique_ptr<DataCollection> Collection(uint32_t first, uint32_t records)
{
    // The collection is first opened for writing, then filled, and switched to reading at the end,
    // because the unit that gets it reads from it.
    auto collection = std::make_unique<DataCollection>(10240);
    collection->InitializeForWrite(7);
    for (uint32_t index = 0; index < records; ++index)
    {
        std::vector<uint8_t> record(8, static_cast<uint8_t>(index));
        EXPECT_TRUE(collection->CopyToCollection(record.data(), 8, first + index));
    }
    collection->InitializeForRead(0);
    return collection;
}

// The consecutive numbers of the records that came back to the calling process, in their order.
std::vector<uint32_t> ReturnedNumbers()
{
    std::vector<uint32_t> numbers;
    // A timeout of 0 ends the loop as soon as the queue is empty, so this counts what has already
    // come back and waits for nothing more.
    while (SigBase* signal = OSUtil::Receive(nullptr, 0))
    {
        auto* request = signalCast<SendResultDataSignal>(signal);
        // A request that came back without a full eight-byte record counts as 0, so it shows up as
        // a wrong number in the comparison instead of being lost.
        if (request != nullptr && request->GetLength() == 8)
            numbers.push_back(ReStoByteOrder::GetBigU32(request->GetBuffer()));
        else
            numbers.push_back(0);
        signal->free();
    }
    return numbers;
}
}  // namespace

TEST(OpenCuInformationTest, OpeningAnswersTheReasonOfARefusal)
{
    AsyncTraceLines lines({"ReStoOpenCuInfoManager"}, TraceScope::ASYNC | TraceScope::LEVEL1);
    SourceInformation source(7, "RAWD", 4380);
    OpenCuInfoManager manager;
    // The cases build on each other and must keep their order. Socket 40 is opened by controller 1
    // in the second case, which is why the third gets 11 for the socket and the fourth gets 12 for
    // the controller's second access to the same source. Controller 2 may then open the source on
    // socket 41.
    const struct
    {
        int32_t controller;
        int32_t cu;
        const SourceInformation* source;
        int32_t result;
        std::vector<std::string> traced;
    } cases[] = {
        {1, 40, nullptr, 10, {" OpenResultDataSourceCu:\tControllerId: 1\tSockedId: 40", "Result Data Source Name does not exist."}},
        {1, 40, &source, 0, {" OpenResultDataSourceCu:\tControllerId: 1\tSockedId: 40"}},
        {2, 40, &source, 11, {" OpenResultDataSourceCu:\tControllerId: 2\tSockedId: 40", "Result Data Socket 40 already exist: 'RAWD'"}},
        {1, 41, &source, 12, {" OpenResultDataSourceCu:\tControllerId: 1\tSockedId: 41", "Result Data is already opened by the controller 'RAWD'"}},
        {2, 41, &source, 0, {" OpenResultDataSourceCu:\tControllerId: 2\tSockedId: 41"}},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.result, manager.Open(c.controller, c.cu, c.source)) << c.cu;
        // Take hands over the lines gathered since the last call, so each case is compared with
        // its own lines only.
        EXPECT_EQ(c.traced, lines.Take()) << c.cu;
    }
    OpenCuInformation* unit = manager.Find(41);
    ASSERT_NE(nullptr, unit);
    EXPECT_EQ(2, unit->GetControllerId());
    EXPECT_EQ(7, unit->GetSourceId());
    EXPECT_EQ(4380, unit->GetMaxRecordSize());
    EXPECT_EQ("RAWD", unit->GetSourceName());
    EXPECT_EQ(unit, manager.FindByControllerAndSource(2, 7));
    EXPECT_EQ(nullptr, manager.FindByControllerAndSource(3, 7));

    manager.Close(41);
    // The second close finds no unit and leaves just a line with the socket, without name or
    // controller.
    manager.Close(41);
    EXPECT_EQ(nullptr, manager.Find(41));
    EXPECT_EQ((std::vector<std::string>{"CloseResultDataSourceCu:\tCU-Name RAWD ControllerId: 2 CuId: 41",
                                        "CloseResultDataSourceCu:\tSockedId 41"}),
              lines.Take());
}

TEST(OpenCuInformationTest, RequestsWaitForACollectionAndAreFilledInOrder)
{
    AsyncTraceLines lines({"ReStoOpenCuInformation"}, TraceScope::ASYNC | TraceScope::LEVEL1);
    OpenCuInformation unit("RAWD", 1, CU, 7, 4380);
    // The result tells the caller whether new data must be asked for. The first request finds the
    // unit idle and gets true; the next two join the wait for data already requested and get
    // false.
    EXPECT_TRUE(unit.AddRequest(Request()));
    EXPECT_EQ(OpenCuInformation::STATE_REQUESTED, unit.GetState());
    EXPECT_FALSE(unit.AddRequest(Request()));
    EXPECT_FALSE(unit.AddRequest(Request()));
    EXPECT_TRUE(ReturnedNumbers().empty());

    // Two records meet three waiting requests: 10 and 11 go out at once in the order of the
    // numbers, and one request remains. The null result says that no earlier collection was
    // replaced.
    EXPECT_EQ(nullptr, unit.EnterDataCollectionRecord(Collection(10, 2)));
    EXPECT_EQ((std::vector<uint32_t>{10, 11}), ReturnedNumbers());
    EXPECT_EQ((std::vector<std::string>{"ReSto::SendNextPossibleRecord (Source:7; Socket:40)",
                                        "ReSto::SendNextPossibleRecord (Source:7; Socket:40)"}),
              lines.Take());
    // Used up: the collection stays held, the third request waits.
    EXPECT_EQ(OpenCuInformation::STATE_IDLE, unit.GetState());
    EXPECT_TRUE(unit.HoldsDataCollection());
    EXPECT_EQ(1u, unit.GetNumberOfWaitingRequests());

    // The next request asks for new data; the new collection replaces the used-up one.
    EXPECT_TRUE(unit.AddRequest(Request()));
    // Two requests wait by now, the one left over and the new one. They take 12 and 13 of the
    // three records, so 14 stays available and the state is PRESENT. The used-up collection comes
    // back to the caller, who now owns it.
    std::unique_ptr<DataCollection> replaced = unit.EnterDataCollectionRecord(Collection(12, 3));
    ASSERT_NE(nullptr, replaced);
    EXPECT_EQ((std::vector<uint32_t>{12, 13}), ReturnedNumbers());
    EXPECT_EQ(OpenCuInformation::STATE_PRESENT, unit.GetState());
    // A record is still at hand, so this request is served inside the call and no new data is
    // needed.
    EXPECT_FALSE(unit.AddRequest(Request()));
    EXPECT_EQ((std::vector<uint32_t>{14}), ReturnedNumbers());

    // Taking the collection leaves the unit idle with nothing held, so a second call returns null.
    std::unique_ptr<DataCollection> taken = unit.TakeDataCollection();
    EXPECT_NE(nullptr, taken);
    EXPECT_EQ(OpenCuInformation::STATE_IDLE, unit.GetState());
    EXPECT_EQ(nullptr, unit.TakeDataCollection());

    PanicRecorder panics;
    // A null collection is reported as a panic and hands nothing back.
    EXPECT_EQ(nullptr, unit.EnterDataCollectionRecord(nullptr));
    EXPECT_EQ(std::vector<std::string>{"OpenCuInformation::EnterDataCollectionRecord"}, panics.Texts());
}

TEST(OpenCuInformationTest, ClosingDeletesTheWaitingRequestsWithTheirBuffers)
{
    SourceInformation source(7, "RAWD", 4380);
    OpenCuInfoManager manager;
    ASSERT_EQ(0, manager.Open(1, CU, &source));
    OpenCuInformation* unit = manager.Find(CU);
    EXPECT_TRUE(unit->AddRequest(Request()));
    EXPECT_FALSE(unit->AddRequest(Request()));
    // One record for two requests leaves the second one waiting, which is the situation the close
    // has to deal with.
    EXPECT_EQ(nullptr, unit->EnterDataCollectionRecord(Collection(1, 1)));
    EXPECT_EQ((std::vector<uint32_t>{1}), ReturnedNumbers());
    EXPECT_EQ(1u, unit->GetNumberOfWaitingRequests());
    // The leak check of the build sees a request or buffer left behind.
    manager.Close(CU);
    // The waiting request is deleted and not sent back, so the queue stays empty.
    EXPECT_TRUE(ReturnedNumbers().empty());
}

TEST(OpenCuInformationTest, ARequestsMessageNeverExceedsItsCapacity)
{
    SendResultDataSignal request(CU);
    PanicRecorder panics;
    // The length 9 is more than the capacity 8. The signal reports a panic, keeps the buffer and
    // cuts the length down to 8.
    request.AttachMessage(new uint8_t[8], 9, 8, true);
    EXPECT_EQ(std::vector<std::string>{"SendResultDataSignal::AttachMessage"}, panics.Texts());
    EXPECT_EQ(8, request.GetLength());
    uint8_t* buffer = nullptr;
    uint16_t length = 0;
    uint16_t capacity = 0;
    bool owns = false;
    // TakeMessage moves the buffer and its ownership to the caller, after which the signal holds
    // none.
    request.TakeMessage(buffer, length, capacity, owns);
    EXPECT_EQ(8, capacity);
    EXPECT_TRUE(owns);
    EXPECT_EQ(nullptr, request.GetBuffer());
    // Given back, owned: the signal frees it.
    request.AttachMessage(buffer, 0, capacity, owns);
}
