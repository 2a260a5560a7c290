#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class RingBufferStructuring;

// Tries one ring-buffer structuring per candidate minimum of data collections per segment and keeps the
// one that wastes the least memory; a later candidate wins only when it saves more than the tolerance.
// Lives on the stack of its caller (the result data process) for one search.
class RingBufferStructuringFinder
{
public:
    // Percentage points that a later candidate must save to replace the best so far.
    static constexpr double TOLERANCE = 0.1;

    RingBufferStructuringFinder();
    virtual ~RingBufferStructuringFinder();

    // The best valid structuring (the caller takes it over), or none when no candidate is valid.
    std::unique_ptr<RingBufferStructuring> FindBestPossibleRingBufferStructuring(
        uint32_t firstBlock, uint32_t lastBlock, int16_t blocksPerDataCollection, int16_t maxSegments,
        int16_t minSegments, int16_t fatEntrySize, int16_t adminSizeOfDataCollection, int16_t maxDataCollections,
        const std::set<int16_t>& minDataCollectionCandidates);

private:
    std::vector<std::unique_ptr<RingBufferStructuring>> candidates;
};
