#pragma once

#include <cstdint>
#include <vector>

class AcquisitionChannelClient;
class AcquisitionChannelSignal;

// One numbered acquisition channel: it fires once every cycle ticks (at counter value offset), fills a
// free signal of its pool through its clients and sends it to its destination. Defined and attached to
// during the controller's initialisation; afterwards only the controller's tick (counter, pool) and the
// collecting process (clients' receive) use it.
class AcquisitionChannel
{
public:
    explicit AcquisitionChannel(int32_t id);
    ~AcquisitionChannel();
    AcquisitionChannel(const AcquisitionChannel&) = delete;
    AcquisitionChannel& operator=(const AcquisitionChannel&) = delete;

    int32_t getId() const { return id; }
    uint32_t getCycle() const { return cycle; }
    bool isDefined() const { return !pool.empty(); }

    // Builds the pool and stores the timing and the destination.
    void define(uint32_t cycle, int32_t offset, int32_t destination, uint32_t intCapacity, uint32_t poolSize,
                bool reportsViaTimer);
    void attach(AcquisitionChannelClient* client) { clients.push_back(client); }

    // One controller tick: fires when the counter is at the offset, then counts on. timerPid: the process
    // that forwards signals of a channel reporting via the timer.
    void step(int32_t timerPid);
    // The clients read the signal back; then it goes back to the pool.
    void collect(AcquisitionChannelSignal* signal);

private:
    int32_t id;
    bool reportsViaTimer = true;
    uint32_t cycle = 0;
    std::vector<AcquisitionChannelClient*> clients;
    std::vector<AcquisitionChannelSignal*> pool;
    uint32_t counter = 0;
    int32_t offset = 0;
    int32_t destination = -1;
};
