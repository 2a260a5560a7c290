#include "RingBufferStructuringFinder.h"

#include "RingBufferStructuring.h"
#include "Trace.h"

namespace
{
TraceScope finderScope("ReStoRingBufferStructuringFinder");
}  // namespace

RingBufferStructuringFinder::RingBufferStructuringFinder() = default;

RingBufferStructuringFinder::~RingBufferStructuringFinder() = default;

std::unique_ptr<RingBufferStructuring> RingBufferStructuringFinder::FindBestPossibleRingBufferStructuring(
    uint32_t firstBlock, uint32_t lastBlock, int16_t blocksPerDataCollection, int16_t maxSegments, int16_t minSegments,
    int16_t fatEntrySize, int16_t adminSizeOfDataCollection, int16_t maxDataCollections,
    const std::set<int16_t>& minDataCollectionCandidates)
{
    TRACE_STREAM(finderScope, 2, "FindBestPossibleRingBufferStructuring: Min data collections.");
    for (int16_t candidate : minDataCollectionCandidates)
    {
        auto structuring = std::make_unique<RingBufferStructuring>(firstBlock, lastBlock, blocksPerDataCollection,
                                                                   maxSegments, minSegments, maxDataCollections,
                                                                   candidate, fatEntrySize, adminSizeOfDataCollection);
        const bool valid = structuring->CalculateTheStructuringOfTheRingBuffer();
        TRACE_STREAM(finderScope, 2,
                     "FindBestPossibleRingBufferStructuring:" << " Min data collection = " << candidate << "; Valid = "
                                                               << valid << "; Adminsize = "
                                                               << structuring->GetMemoryNotUsedForData() << " %");
        candidates.push_back(std::move(structuring));
    }

    RingBufferStructuring* best = nullptr;
    for (const auto& structuring : candidates)
    {
        if (!structuring->IsValid())
            continue;
        TRACE_STREAM(finderScope, 3,
                     "FindBestPossibleRingBufferStructuring:" << " Adminsize = " << structuring->GetMemoryNotUsedForData()
                                                               << " %");
        if (best == nullptr ||
            best->GetMemoryNotUsedForData() > structuring->GetMemoryNotUsedForData() + TOLERANCE)
            best = structuring.get();
    }

    std::unique_ptr<RingBufferStructuring> chosen;
    if (best != nullptr)
    {
        TRACE_STREAM(finderScope, 1,
                     "FindBestPossibleRingBufferStructuring: Best Structuring:"
                         << " Min data collection = " << best->GetMinDataCollections()
                         << "; Adminsize = " << best->GetMemoryNotUsedForData() << "%");
    }
    else
    {
        TRACE_STREAM(finderScope, 1, "FindBestPossibleRingBufferStructuring: Structuring not possible");
    }
    for (auto& structuring : candidates)
    {
        if (structuring.get() == best)
            chosen = std::move(structuring);
    }
    candidates.clear();
    return chosen;
}
