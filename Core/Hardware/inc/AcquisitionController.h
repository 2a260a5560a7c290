#pragma once

#include "Rational.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AcquisitionChannel;
class AcquisitionChannelClient;
class AcquisitionChannelSignal;
class RawDataVariantSource;

// The acquisition controller of a block: numbered channels that fire on fixed ticks of the control
// cycle, let the objects attached to them push their values into a pooled signal and send it, through
// the raw-data timer, to the channel's destination process, which hands it back with
// collectChannelSignal. It registers the raw-data descriptions of those values and the built-in sources
// 9001 "Cpu Load" and 9002 "Heap Used", whose load record it sends once a second of trigger signals.
//
// The trigger channel is the fastest channel that reports through the timer; the registrations and the
// start need one. Definitions, attachments and registrations are made in the initialisation phases, from
// start-up code of the block; Start ends them. tick runs in the control cycle's process,
// collectChannelSignal in the destination process; they meet only through the signals.
class AcquisitionController
{
public:
    static constexpr int32_t PHASE_INIT = 0;
    static constexpr int32_t PHASE_REGISTER_SIGNALS = 1;
    static constexpr int32_t PHASE_STARTED = 2;
    static constexpr uint16_t CPU_LOAD_SOURCE = 9001;
    static constexpr uint16_t HEAP_USED_SOURCE = 9002;

    // The calling block's controller, made on first use.
    static AcquisitionController* instance();
    // Deletes the calling block's controller ("Block not found" when it has none).
    static void destroyInstance();

    ~AcquisitionController();

    // PHASE_INIT only: the raw-data manager and timer processes and the seconds per controller tick.
    void ConfigureRawData(int32_t managerPid, int32_t timerPid, const Rational& resolution);
    // PHASE_INIT only; "Do not initialize twice" for a channel already defined. The channels are kept
    // sorted by cycle (equal cycles in definition order).
    void defineChannel(int32_t channelId, uint32_t cycle, int32_t offset, int32_t destination, int32_t headerWord,
                       uint32_t intCapacity, uint32_t poolSize, bool reportsViaTimer, uint32_t pairCapacity);
    // PHASE_INIT only; appends the client to the channel (made when absent).
    void attachToChannel(int32_t channelId, AcquisitionChannelClient* client);
    // Announces a source of 32-bit values at the time base of the trigger channel; from now on only
    // registrations and Start.
    void RegisterRawDataSignal(uint16_t source, const std::string& name, const std::string& unit,
                               const Rational& interval, const Rational& countsPerUnit, bool initiallyActive);
    // The same checks; a new variant source (the caller's) with the interval of the trigger channel; none
    // when refused.
    RawDataVariantSource* registerVariantSource(uint16_t source, const std::string& name);
    // Marks the trigger channel, switches the load measurement on and registers the built-in sources;
    // "Already started!" the second time.
    void Start();
    // One controller tick: every channel in cycle order, once started. timerPid -1: the configured one.
    void tick(int32_t timerPid = -1);
    // The destination's hand-back of a channel signal.
    void collectChannelSignal(AcquisitionChannelSignal* signal);

    // The channel of that number, null when there is none; its counts may be read from any thread once
    // the definitions are made.
    const AcquisitionChannel* findChannel(int32_t channelId) const;

    int32_t getPhase() const { return phase; }
    uint32_t getTicksPerSecond() const { return ticksPerSecond; }

private:
    AcquisitionController() = default;
    AcquisitionChannel* findOrCreate(int32_t channelId);
    bool inInitPhase() const;
    // The phase and configuration checks of a registration; the trigger channel, null when refused.
    AcquisitionChannel* registrationTrigger();
    // The fastest defined channel that reports through the timer, null when there is none.
    AcquisitionChannel* triggerChannel() const;

    std::vector<std::unique_ptr<AcquisitionChannel>> channels;
    std::atomic<int32_t> phase{PHASE_INIT};
    int32_t timerPid = -1;
    int32_t managerPid = -1;
    Rational resolution{-1};
    uint32_t ticksPerSecond = 0;
    // Only the collecting process counts.
    int32_t recordCount = 0;
};
