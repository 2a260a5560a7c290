#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class AcquisitionChannel;
class AcquisitionChannelClient;
class AcquisitionChannelSignal;

// The acquisition controller of a block, the least form: numbered channels that fire on fixed ticks of
// the control cycle, let the objects attached to them push their values into a pooled signal and send it
// to the channel's destination process, which hands it back with collectChannelSignal. The raw-data
// side (registrations, built-in load records, forwarding through the raw-data timer) is not part of it:
// a channel that reports via the timer sends to the process the tick names.
//
// Channels are defined and attached to in the initialisation phase (PHASE_INIT), from start-up code of
// the block; Start ends it. tick runs in the control cycle's process, collectChannelSignal in the
// destination process; they meet only through the signals.
class AcquisitionController
{
public:
    static constexpr int32_t PHASE_INIT = 0;
    static constexpr int32_t PHASE_STARTED = 2;

    // The calling block's controller, made on first use.
    static AcquisitionController* instance();
    // Deletes the calling block's controller ("Block not found" when it has none).
    static void destroyInstance();

    ~AcquisitionController();

    // PHASE_INIT only; "Do not initialize twice" for a channel already defined. The channels are kept
    // sorted by cycle (equal cycles in definition order).
    void defineChannel(int32_t channelId, uint32_t cycle, int32_t offset, int32_t destination, int32_t headerWord,
                       uint32_t intCapacity, uint32_t poolSize, bool reportsViaTimer, uint32_t pairCapacity);
    // PHASE_INIT only; appends the client to the channel (made when absent).
    void attachToChannel(int32_t channelId, AcquisitionChannelClient* client);
    // "Already started!" the second time.
    void Start();
    // One controller tick: every channel in cycle order, once started. timerPid -1: none.
    void tick(int32_t timerPid = -1);
    // The destination's hand-back of a channel signal.
    void collectChannelSignal(AcquisitionChannelSignal* signal);

    int32_t getPhase() const { return phase; }

private:
    AcquisitionController() = default;
    AcquisitionChannel* findOrCreate(int32_t channelId);
    bool inInitPhase() const;

    std::vector<std::unique_ptr<AcquisitionChannel>> channels;
    std::atomic<int32_t> phase{PHASE_INIT};
};
