#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

class AcquisitionChannelClient;
class AcquisitionChannelSignal;

// One numbered acquisition channel: it fires once every cycle ticks (at counter value offset), fills a
// free signal of its pool through its clients and sends it on: through the process the tick names (the
// raw-data timer) when it reports via the timer, else straight to its destination. Defined and attached
// to during the controller's initialisation; afterwards only the controller's tick (counter, pool) and
// the collecting process (clients' consume) use it.
//
// A firing that finds every signal of the pool on its way (the collecting process is behind) makes no
// sample: the channel counts such samples as lost, traces the first of a run of them and, with the next
// sample it sends, how many the run lost.
class AcquisitionChannel
{
public:
    explicit AcquisitionChannel(int32_t id);
    // On the controller's thread, once its tick no longer runs: deletes the signals of the pool and leaves
    // each signal on its way to its holder, whose free() deletes it, on whatever thread it holds it.
    ~AcquisitionChannel();
    AcquisitionChannel(const AcquisitionChannel&) = delete;
    AcquisitionChannel& operator=(const AcquisitionChannel&) = delete;

    int32_t getId() const { return id; }
    uint32_t getCycle() const { return cycle; }
    bool isDefined() const { return !pool.empty(); }
    bool reportsThroughTimer() const { return reportsViaTimer; }
    bool isTriggerChannel() const { return isTrigger; }
    void markAsTrigger() { isTrigger = true; }

    // Builds the pool and stores the timing, the destination and the header word.
    void define(uint32_t cycle, int32_t offset, int32_t destination, int32_t headerWord, uint32_t intCapacity,
                uint32_t poolSize, bool reportsViaTimer, uint32_t pairCapacity);
    void attach(AcquisitionChannelClient* client) { clients.push_back(client); }

    // One controller tick: fires when the counter is at the offset, then counts on. timerPid: the process
    // that forwards the signals of a channel reporting via the timer.
    void step(int32_t timerPid);
    // The clients read the signal back; then it goes back to the pool.
    void collect(AcquisitionChannelSignal* signal);

    // Samples sent and samples lost for want of a free signal since the definition; read from any thread.
    uint64_t getSentSamples() const { return sentSamples.load(std::memory_order_relaxed); }
    uint64_t getLostSamples() const { return lostSamples.load(std::memory_order_relaxed); }

private:
    // Fills a free signal and sends it, or counts the sample lost.
    void fire(int32_t timerPid);
    // A free signal of the pool, looked for from the one after the signal taken last: the signals come
    // back in the order they went, so that one is mostly free already. Null when every one is on its way.
    AcquisitionChannelSignal* freeSignal();

    int32_t id;
    bool isTrigger = false;
    bool reportsViaTimer = true;
    uint32_t cycle = 0;
    std::vector<AcquisitionChannelClient*> clients;
    std::vector<AcquisitionChannelSignal*> pool;
    uint32_t counter = 0;
    int32_t offset = 0;
    int32_t destination = -1;
    int32_t headerWord = 0;
    // Counted by the tick alone (a plain store, no locked increment), read from any thread.
    std::atomic<uint64_t> sentSamples{0};
    std::atomic<uint64_t> lostSamples{0};
    // The tick's only.
    uint64_t lostInRun = 0;
    size_t nextFree = 0;
};
