// Costs of the result storage: a full data collection written to and read from the simulated storage
// process, one request each, beside a bare copy of the same bytes; and the packing of records into a
// source's data collection.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "DataCollection.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "ResultDataId.h"
#include "RingBufferAccess.h"
#include "RingBufferManager.h"
#include "RingBufferStructuring.h"
#include "RingBufferStructuringFinder.h"
#include "SigPlain.h"
#include "SigSimStorageProcessStop.h"
#include "SimStorageProcess.h"
#include "SourceInformation.h"

namespace
{
constexpr uint32_t SOURCE = 0x10001;
constexpr uint32_t COLLECTION_BYTES = 10240;

// The calling thread as the result data process, with a started "SimStorage" of 1024 blocks and the
// ring buffer laid out as on the PC.
class StorageSetUp
{
public:
    StorageSetUp() : storage(std::make_unique<SimStorageProcess>(524288))
    {
        storage->Start();
        const uint32_t blocks = RingBufferAccess::ExamineMedium(storage->GetPid());
        RingBufferStructuringFinder finder;
        manager = std::make_unique<RingBufferManager>(
            storage->GetPid(),
            finder.FindBestPossibleRingBufferStructuring(1, blocks - 1, 20, 100, 10, 12, 48, 1024,
                                                         {4, 8, 10, 16, 32, 50, 64}),
            "RAM");
    }
    ~StorageSetUp()
    {
        manager.reset();
        (new SigSimStorageProcessStop)->Send(storage->GetPid());
    }

    // Sends the request and takes it back with its reply.
    DataCollection* Transfer(DataCollection* request)
    {
        manager->SetRingBufferRequest(request);
        static const int plainOnly[] = {1, static_cast<int>(OSUtil::PLAIN_CLASS_WORD)};
        SigPlain* reply = signalCast<SigPlain>(OSUtil::Receive(plainOnly, OSUtil::RECEIVE_WAIT_FOREVER));
        auto* finished = static_cast<DataCollection*>(manager->GetRequestReply(*reply));
        reply->free();
        return finished;
    }

private:
    std::unique_ptr<SimStorageProcess> storage;
    std::unique_ptr<RingBufferManager> manager;
};

// A collection of 20 records of 509 bytes: 10228 bytes, all 20 blocks.
std::unique_ptr<DataCollection> FullCollection()
{
    auto collection = std::make_unique<DataCollection>(COLLECTION_BYTES);
    collection->InitializeForWrite(SOURCE);
    std::vector<uint8_t> record(509, 0x3C);
    for (uint32_t number = 1; number <= 20; ++number)
        collection->CopyToCollection(record.data(), 509, number);
    return collection;
}

void WriteFullCollection(benchmark::State& state)
{
    StorageSetUp setUp;
    DataCollection* collection = FullCollection().release();
    for (auto _ : state)
    {
        collection->SetWriteDataRequest(0, 0);
        collection = setUp.Transfer(collection);
    }
    benchmark::DoNotOptimize(collection->GetBuffer());
    delete collection;
}
BENCHMARK(WriteFullCollection)->Unit(benchmark::kMicrosecond);

void ReadFullCollection(benchmark::State& state)
{
    StorageSetUp setUp;
    DataCollection* collection = FullCollection().release();
    collection->SetWriteDataRequest(0, 0);
    collection = setUp.Transfer(collection);
    for (auto _ : state)
    {
        collection->InitBeforeReadFromRingBuffer(SOURCE, COLLECTION_BYTES, 1);
        collection->SetReadDataRequest(0, 0, 0);
        collection = setUp.Transfer(collection);
    }
    benchmark::DoNotOptimize(collection->GetBuffer());
    delete collection;
}
BENCHMARK(ReadFullCollection)->Unit(benchmark::kMicrosecond);

// The bare reference: the bytes of one full collection copied once.
void BareCopyOfACollection(benchmark::State& state)
{
    std::vector<uint8_t> from(COLLECTION_BYTES, 0x3C);
    std::vector<uint8_t> to(COLLECTION_BYTES);
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), COLLECTION_BYTES);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BareCopyOfACollection)->Unit(benchmark::kMicrosecond);

// 100-byte records into a source's collections; a full collection is swapped for the empty one as the
// result data process attaches a fresh one.
void CopyResultDataToCollection(benchmark::State& state)
{
    SourceInformation source(static_cast<int32_t>(SOURCE), "BENCH", 100);
    std::unique_ptr<DataCollection> spare = std::make_unique<DataCollection>(COLLECTION_BYTES);
    std::vector<uint8_t> record(100, 0x5A);
    const ResultDataId id(1, 2, 3);
    for (auto _ : state)
    {
        while (source.CopyResultDataToCollection(record.data(), 100, id) !=
               SourceInformation::CopyResult::STORED)
        {
            ResultDataId previousId;
            spare = source.AttachEmptyDataRecord(std::move(spare), previousId);
            if (spare == nullptr)
                spare = std::make_unique<DataCollection>(COLLECTION_BYTES);
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CopyResultDataToCollection);
}  // namespace

BENCHMARK_MAIN();
