#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class RawDataPointSignal;

// A producer's fixed set of point signals, used on the producer's thread. A signal taken carries the
// caller as its return pid: the raw-data manager sends it back there with the points it is done with,
// which the signal keeps for refilling, so that a sample costs no allocation once every signal has
// been round. When every signal is out (the manager is behind), Take gives none and the sample's
// points are not made: the pool counts such samples, traces the first of a run of them and, with the
// next signal it hands out, how many were lost. It never holds more signals than its size.
class RawDataPointSignalPool
{
public:
    explicit RawDataPointSignalPool(size_t size);
    // Frees the signals in hand; those out end where they are (an undeliverable signal is freed).
    ~RawDataPointSignalPool();
    RawDataPointSignalPool(const RawDataPointSignalPool&) = delete;
    RawDataPointSignalPool& operator=(const RawDataPointSignalPool&) = delete;

    // A signal in hand, empty, with the calling process as its return pid; none when every one is out.
    RawDataPointSignal* Take();
    // A signal that came back (or was not sent): its items are kept for refilling. One more than the
    // pool's size is freed.
    void GiveBack(RawDataPointSignal* signal);

    size_t InHand() const { return idle.size(); }
    uint64_t LostSamples() const { return lostSamples; }

private:
    size_t size;
    std::vector<RawDataPointSignal*> idle;
    uint64_t lostSamples = 0;
    uint64_t lostInRun = 0;
};
