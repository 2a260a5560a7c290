// The result storage of a core: 100-byte records of a source through the result data process into
// data collections and the ring buffer over "SimStorage", beside the bare packing loop of the source's
// collections; one segment reuse with two readers open; and a full ring read back through a "RAWD" unit
// to a controller that takes every frame at once.

#include "DataCollection.h"
#include "ReStoRecordBase.h"
#include "OpenCuSig.h"
#include "RawDataCoreFixture.h"
#include "ResultDataId.h"
#include "SegmentOperator.h"
#include "SourceInformation.h"
#include "StorageResultDataSignal.h"
#include "TimeOverSignal.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <list>
#include <thread>
#include <memory>

namespace
{
constexpr uint16_t RECORD = 100;
constexpr int RECORDS_PER_ITERATION = 20000;
constexpr int32_t CONTROLLER = 4;
constexpr uint32_t SOCKET = 66;

// The core of the raw-data unit tests, run outside a test; its manager is the registered source "RAWD".
class ResultCore : public RawDataCoreFixture
{
public:
    ResultCore() { SetUp(); }
    ~ResultCore() override { TearDown(); }
    void TestBody() override {}

    // Records sent as the manager's, in one go.
    void Store(int count)
    {
        RunInBlock([&] {
            for (int index = 0; index < count; ++index)
            {
                auto* signal = new StorageResultDataSignal();
                auto* bytes = new uint8_t[RECORD]();
                signal->SetData(bytes, RECORD, true);
                OSUtil::SendAs(signal, result->GetPid(), manager->GetPid());
            }
        });
    }
    void Ticks(int count)
    {
        RunInBlock([&] {
            for (int tick = 0; tick < count; ++tick)
                OSUtil::Send(new TimeOverSignal(0, nullptr, 1000, 0), result->GetPid());
        });
    }
    ResultDataSignalProcess& Result() { return *result; }
    TavokStandIn& Tavok() { return *tavok; }
    bool OpenUnit()
    {
        const bool granted = Allocate("RAWD", CONTROLLER, SOCKET, storage->GetPid());
        ToManager<OpenCuSig>(SOCKET, storage->GetPid());
        return granted;
    }
    using RawDataCoreFixture::Ask;
};

void StoreThroughTheResultProcess(benchmark::State& state)
{
    ResultCore core;
    uint64_t stored = core.Result().RecordCount();
    for (auto _ : state)
    {
        core.Store(RECORDS_PER_ITERATION);
        stored += RECORDS_PER_ITERATION;
        while (core.Result().RecordCount() < stored)
            std::this_thread::yield();
    }
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * RECORDS_PER_ITERATION, benchmark::Counter::kIsRate);
}
BENCHMARK(StoreThroughTheResultProcess)->UseRealTime()->Unit(benchmark::kMillisecond);

// The bare packing of the same records into a source's collections, the full ones going back at once.
void CopyResultDataToCollectionLoop(benchmark::State& state)
{
    SourceInformation source(77, "RAWD", 4380);
    ResultDataId id;
    std::unique_ptr<DataCollection> spare = std::make_unique<DataCollection>(10240);
    uint8_t record[RECORD] = {};
    for (auto _ : state)
    {
        for (int index = 0; index < RECORDS_PER_ITERATION; ++index)
        {
            if (source.CopyResultDataToCollection(record, RECORD, id) == SourceInformation::CopyResult::COLLECTION_NEEDED)
            {
                ResultDataId previous;
                spare = source.AttachEmptyDataRecord(std::move(spare), previous);
                if (spare == nullptr)
                    spare = std::make_unique<DataCollection>(10240);
                (void)source.CopyResultDataToCollection(record, RECORD, id);
            }
        }
    }
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * RECORDS_PER_ITERATION, benchmark::Counter::kIsRate);
}
BENCHMARK(CopyResultDataToCollectionLoop)->UseRealTime()->Unit(benchmark::kMillisecond);

// The call that reuses the oldest segment of the ring of the PC (12 segments of 4 collections) while
// two readers are open in it, each reported and moved on.
void SegmentReuseWithTwoReaders(benchmark::State& state)
{
    constexpr int32_t SOURCE = 501;
    SegmentOperator segments(12, 4, 10240, 100);
    segments.AddNewSource("RAWD", SOURCE);
    segments.OpenSourceForReadAccess(CONTROLLER, 1, SOURCE);
    segments.OpenSourceForReadAccess(CONTROLLER + 1, 2, SOURCE);
    uint32_t number = 1;
    std::list<ReStoRecordBase*> requests;
    const auto write = [&] {
        std::unique_ptr<DataCollection> collection = segments.GetFreeDataCollection();
        collection->InitializeForWrite(SOURCE);
        uint8_t record[RECORD] = {};
        (void)collection->CopyToCollection(record, RECORD, number++);
        const int16_t reused = segments.HandOverWrittenDataCollection(collection, ResultDataId());
        segments.CollectRequests(requests);
        // The storage answers every write at once and never a read: the readers keep waiting for FATs.
        while (!requests.empty())
        {
            ReStoRecordBase* request = requests.back();
            requests.pop_back();
            if (request->GetAccess() == ReStoRecordBase::READ_REQUESTED)
            {
                delete request;
                continue;
            }
            request->CompleteRequest();
            std::unique_ptr<DataCollection> read = segments.HandOverFinishedRingBufferAccess(request);
            segments.ReturnDataCollection(read);
        }
        return reused;
    };
    for (auto _ : state)
    {
        state.PauseTiming();
        // Both readers sit at the oldest data, so that the next reuse drops what they have not read.
        while (segments.GetCurrentSegment() != 11)
            (void)write();
        for (int count = 0; count < 3; ++count)
            (void)write();
        (void)segments.SetReadPosition(1, 0);
        (void)segments.SetReadPosition(2, 0);
        segments.CollectRequests(requests);
        for (ReStoRecordBase* request : requests)
            delete request;
        requests.clear();
        state.ResumeTiming();
        (void)write();
    }
}
BENCHMARK(SegmentReuseWithTwoReaders)->Unit(benchmark::kMicrosecond);

// A full ring of 100-byte records read back through a "RAWD" unit; the controller's stand-in takes
// every frame at once.
void ReadAFullRingThroughARawdUnit(benchmark::State& state)
{
    ResultCore core;
    // 12 segments of 4 collections of 10240 bytes, about 99 records each: more than the ring holds.
    core.Store(12 * 4 * 100);
    core.Ticks(10);
    if (!core.OpenUnit())
        std::fprintf(stderr, "the unit was refused\n");
    for (auto _ : state)
    {
        const size_t before = core.Tavok().RecordCount();
        const std::string range = core.Ask("DABUF:CONUM? \"RAWD\"", CONTROLLER);
        const size_t comma = range.rfind(',');
        const size_t first = range.rfind(',', comma - 1);
        const size_t count = std::stoul(range.substr(comma + 1)) - std::stoul(range.substr(first + 1)) + 1;
        (void)core.Ask("DABUF:SET \"RAWD\",0", CONTROLLER);
        while (core.Tavok().RecordCount() < before + count)
            std::this_thread::yield();
        state.counters["records"] = static_cast<double>(count);
    }
}
BENCHMARK(ReadAFullRingThroughARawdUnit)->UseRealTime()->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
