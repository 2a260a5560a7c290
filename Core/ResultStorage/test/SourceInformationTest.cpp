#include "AsyncTraceLines.h"
#include "DataCollection.h"
#include "ListSignal.h"
#include "PanicRecorder.h"
#include "ReStoByteOrder.h"
#include "SourceInfoManager.h"
#include "SourceInformation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr uint16_t LARGEST_RECORD = 10192;

struct HandedOver
{
    std::unique_ptr<DataCollection> collection;
    ResultDataId id;
};

// Stores a record as the result data process does: while the source asks for a collection, a fresh one
// is attached and the previous one handed over. The result of the last try.
SourceInformation::CopyResult Store(SourceInformation& source, std::vector<uint8_t> record, const ResultDataId& id,
                                    std::vector<HandedOver>& handedOver)
{
    SourceInformation::CopyResult result;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        result = source.CopyResultDataToCollection(record.data(), static_cast<uint16_t>(record.size()), id);
        if (result != SourceInformation::CopyResult::COLLECTION_NEEDED)
            return result;
        ResultDataId previousId(9, 9, 9);
        std::unique_ptr<DataCollection> previous =
            source.AttachEmptyDataRecord(std::make_unique<DataCollection>(10240), previousId);
        if (previous != nullptr)
            handedOver.push_back({std::move(previous), previousId});
    }
    return result;
}

std::vector<uint32_t> NumbersIn(DataCollection& collection)
{
    collection.InitializeForRead(0);
    std::vector<uint32_t> numbers;
    uint8_t buffer[LARGEST_RECORD];
    uint32_t length = 0;
    while (collection.CopyFromCollection(buffer, sizeof buffer, length))
        numbers.push_back(ReStoByteOrder::GetBigU32(buffer));
    return numbers;
}

bool SameWords(const ResultDataId& a, const ResultDataId& b)
{
    return a.Equals(b) && a.BatchExtra == b.BatchExtra && a.AnaExtra == b.AnaExtra && a.RunExtra == b.RunExtra &&
           a.TimeStamp == b.TimeStamp;
}
}  // namespace

TEST(SourceInformationTest, RegistrationsAreRefusedWithTheirTraceLines)
{
    AsyncTraceLines lines({"ReStoSourceInfoManager"}, TraceScope::ASYNC | TraceScope::LEVEL1);
    SourceInfoManager manager(LARGEST_RECORD);
    EXPECT_EQ(0x10001, manager.Register("RAWD", 0x10001, 4380));
    EXPECT_EQ((std::vector<std::string>{"ReStoSourceInfoManager: Register RAWD ProcessId: 65537 MaxRecordSize: 4380"}),
              lines.Take());
    const struct
    {
        const char* name;
        int32_t pid;
        uint16_t size;
        const char* line;
    } cases[] = {
        {"PEAK", 0x10002, 0, "ReStoSourceInfoManager:Register MessageLen to small."},
        {"PEAK", 0x10002, LARGEST_RECORD + 1, "ReStoSourceInfoManager:Register Message Len to big (allowed 10192)."},
        {"RAWD", 0x10002, 100, "ReStoSourceInfoManager:Register: Result Data Source Name already exist"},
        {"PEAK", 0x10001, 100, "ReStoSourceInfoManager:Register: Process Id already exist"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(0, manager.Register(c.name, c.pid, c.size)) << c.line;
        const std::vector<std::string> traced = lines.Take();
        ASSERT_EQ(2u, traced.size()) << c.line;
        EXPECT_EQ(c.line, traced[1]);
    }
    EXPECT_EQ(0x10002, manager.Register("PEAK", 0x10002, LARGEST_RECORD));
}

TEST(SourceInformationTest, SourcesAreKeptByTheirProcessIdInAscendingOrder)
{
    SourceInfoManager manager(LARGEST_RECORD);
    ASSERT_EQ(300, manager.Register("SRC_C", 300, 100));
    ASSERT_EQ(100, manager.Register("SRC_A", 100, 100));
    ASSERT_EQ(200, manager.Register("SRC_B", 200, 100));
    EXPECT_EQ(200, manager.FindByName("SRC_B")->GetSourceId());
    EXPECT_EQ(nullptr, manager.FindByName("SRC_"));
    EXPECT_EQ(nullptr, manager.FindByName("SRC_BB"));
    EXPECT_EQ("SRC_C", manager.FindById(300)->GetName());
    EXPECT_EQ(nullptr, manager.FindById(301));
    EXPECT_EQ(100, manager.FindByProcessId(100)->GetProcessId());

    std::vector<int32_t> order;
    for (SourceInformation* source = manager.GetNext(0); source != nullptr; source = manager.GetNext(source->GetSourceId()))
        order.push_back(source->GetSourceId());
    EXPECT_EQ((std::vector<int32_t>{100, 200, 300}), order);
    EXPECT_EQ(nullptr, manager.GetNext(150));

    ListSignal list;
    manager.ListSources(list);
    std::vector<std::string> listed;
    for (uint32_t index = 0; index < list.lineCount(); ++index)
        listed.push_back(list.line(index));
    EXPECT_EQ((std::vector<std::string>{"DABUF:SRC", "DABUF:SRC SRC_A,100", "DABUF:SRC SRC_B,200",
                                        "DABUF:SRC SRC_C,300"}),
              listed);
}

TEST(SourceInformationTest, ANewAnalysisOrRunBeginsACollectionOfItsOwn)
{
    SourceInformation source(77, "RAWD", 4380);
    std::vector<HandedOver> handedOver;
    const ResultDataId ids[] = {{0, 5, 1}, {0, 5, 1}, {0, 5, 2}, {0, 6, 0}};
    for (const ResultDataId& id : ids)
        ASSERT_EQ(SourceInformation::CopyResult::STORED, Store(source, std::vector<uint8_t>(10, 1), id, handedOver));
    ResultDataId lastId;
    handedOver.push_back({source.AttachEmptyDataRecord(std::make_unique<DataCollection>(10240), lastId), lastId});

    ASSERT_EQ(3u, handedOver.size());
    const ResultDataId expectedIds[] = {{0, 5, 1}, {0, 5, 2}, {0, 6, 0}};
    const std::vector<uint32_t> expectedNumbers[] = {{1, 2}, {3}, {4}};
    for (size_t index = 0; index < handedOver.size(); ++index)
    {
        SCOPED_TRACE(index);
        EXPECT_TRUE(SameWords(expectedIds[index], handedOver[index].id));
        EXPECT_EQ(77u, handedOver[index].collection->GetSourceId());
        EXPECT_EQ(expectedNumbers[index], NumbersIn(*handedOver[index].collection));
    }
    EXPECT_EQ(5u, source.GetNextConsecNumber());
}

TEST(SourceInformationTest, WhichIdsStartANewCollection)
{
    const struct
    {
        const char* what;
        ResultDataId next;
        bool newCollection;
    } cases[] = {
        {"same id", {1, 5, 1}, false},
        {"no AnaID", {7, 0, 9}, false},
        {"batch only", {2, 5, 1}, false},
        {"run 0", {1, 5, 0}, false},
        {"other run", {1, 5, 2}, true},
        {"other analysis", {1, 6, 0}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SourceInformation source(1, "S", 100);
        std::vector<HandedOver> handedOver;
        ASSERT_EQ(SourceInformation::CopyResult::STORED,
                  Store(source, std::vector<uint8_t>(8, 0), ResultDataId(1, 5, 1), handedOver));
        ASSERT_EQ(SourceInformation::CopyResult::STORED, Store(source, std::vector<uint8_t>(8, 0), c.next, handedOver));
        ASSERT_EQ(c.newCollection ? 1u : 0u, handedOver.size());
        if (c.newCollection)
        {
            EXPECT_TRUE(SameWords(ResultDataId(1, 5, 1), handedOver[0].id));
        }
    }
}

TEST(SourceInformationTest, ACollectionAttachedBecauseTheLastWasFullIsHandedOverWithoutId)
{
    SourceInformation source(1, "S", 10192);
    std::vector<HandedOver> handedOver;
    for (int record = 0; record < 3; ++record)
        ASSERT_EQ(SourceInformation::CopyResult::STORED,
                  Store(source, std::vector<uint8_t>(6000, 0), ResultDataId(0, 5, 1), handedOver));
    ASSERT_EQ(2u, handedOver.size());
    EXPECT_TRUE(SameWords(ResultDataId(0, 5, 1), handedOver[0].id));
    EXPECT_TRUE(SameWords(ResultDataId(), handedOver[1].id));
    EXPECT_EQ(1u, source.GetNumberOfOpenEntries());
    EXPECT_EQ(0, source.GetTickCounter());
}

TEST(SourceInformationTest, ConsecutiveNumbersRunTo2147483647AndThen1)
{
    SourceInformation source(1, "S", 100);
    source.SetNextConsecNumber(2147483647);
    std::vector<HandedOver> handedOver;
    for (int record = 0; record < 2; ++record)
        ASSERT_EQ(SourceInformation::CopyResult::STORED,
                  Store(source, std::vector<uint8_t>(4, 0), ResultDataId(), handedOver));
    ResultDataId id;
    std::unique_ptr<DataCollection> full = source.AttachEmptyDataRecord(std::make_unique<DataCollection>(10240), id);
    EXPECT_EQ(2147483647u, full->GetFirstConsecNumber());
    EXPECT_EQ(1u, full->GetLastConsecNumber());
    EXPECT_EQ((std::vector<uint32_t>{2147483647, 1}), NumbersIn(*full));
}

TEST(SourceInformationTest, RecordsTooLongOrTooShortAreDroppedNotRetried)
{
    AsyncTraceLines lines({"ReStoSourceInformation"}, TraceScope::ASYNC | TraceScope::LEVEL1);
    SourceInformation source(1, "PEAK", 100);
    std::vector<HandedOver> handedOver;
    ASSERT_EQ(SourceInformation::CopyResult::STORED, Store(source, std::vector<uint8_t>(100, 0), ResultDataId(), handedOver));
    PanicRecorder panics;
    std::vector<uint8_t> tooLong(101, 0xEE);
    EXPECT_EQ(SourceInformation::CopyResult::REFUSED, Store(source, tooLong, ResultDataId(), handedOver));
    EXPECT_EQ(std::vector<std::string>{"SourceInformation::CopyResultDataToCollection length"}, panics.Texts());
    for (uint16_t length : {0, 3})
    {
        std::vector<uint8_t> tooShort(length, 0xEE);
        EXPECT_EQ(SourceInformation::CopyResult::REFUSED,
                  source.CopyResultDataToCollection(tooShort.data(), length, ResultDataId()));
        EXPECT_EQ(std::vector<uint8_t>(length, 0xEE), tooShort);
    }
    EXPECT_EQ((std::vector<std::string>{
                  "SourceInformation::CopyResultDataToCollection record of 'PEAK' too short: 0 bytes, dropped",
                  "SourceInformation::CopyResultDataToCollection record of 'PEAK' too short: 3 bytes, dropped"}),
              lines.Take());
    EXPECT_TRUE(handedOver.empty());
    EXPECT_EQ(1u, source.GetNumberOfOpenEntries());
    EXPECT_EQ(2u, source.GetNextConsecNumber());

    ResultDataId id(1, 2, 3);
    EXPECT_EQ(nullptr, source.AttachEmptyDataRecord(nullptr, id));
    EXPECT_FALSE(id.HasAnaId());
    EXPECT_EQ(2u, panics.Texts().size());
    EXPECT_EQ("SourceInformation::AttachEmptyDataRecord", panics.Texts().back());
}
