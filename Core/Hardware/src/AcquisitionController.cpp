/*
 * Runs the acquisition channels of one block, with one controller object per block. Channels are
 * defined and clients attached in PHASE_INIT, the first successful signal registration moves on to
 * PHASE_REGISTER_SIGNALS, and Start() ends the setup. From then on tick() steps the defined
 * channels, and collectChannelSignal() hands each returned signal to its channel or frees it. The
 * defined channel with the smallest cycle that reports through the timer is the trigger: its cycle
 * sets the time base of the raw data, and its signals pace the load records.
 */
#include "AcquisitionController.h"

#include "AcquisitionChannel.h"
#include "AcquisitionChannelSignal.h"
#include "Assertion.h"
#include "BlockInstances.h"
#include "OSMonitor.h"
#include "RawDataSignalService.h"
#include "ServiceSlot.h"

#include <algorithm>

namespace
{
BlockInstances<AcquisitionController>& controllers()
{
    // Allocated once and not deleted, so the table stays usable while other static objects are
    // being destroyed at exit.
    static auto* theControllers = new BlockInstances<AcquisitionController>;
    return *theControllers;
}

const char* const NO_TRIGGER_CHANNEL =
    "Acquisition controller has no trigger channel: define a channel reporting via the raw-data timer first";
}  // namespace

AcquisitionController* AcquisitionController::instance()
{
    return controllers().forCurrentBlock([] { return new AcquisitionController; });
}

void AcquisitionController::destroyInstance()
{
    // The controller leaves the table under the table's lock but is deleted after the lock is
    // released. A later instance() call from the same block would make a new one.
    AcquisitionController* controller = controllers().takeForCurrentBlock();
    if (controller == nullptr)
    {
        PANIC("Block not found");
        return;
    }
    delete controller;
}

AcquisitionController::~AcquisitionController() = default;

bool AcquisitionController::inInitPhase() const
{
    if (phase != PHASE_INIT)
    {
        PANIC("Not in PHASE_INIT of Acquisition controller anymore!");
        return false;
    }
    return true;
}

void AcquisitionController::ConfigureRawData(int32_t manager, int32_t timer, const Rational& secondsPerTick)
{
    if (!inInitPhase())
        return;
    managerPid = manager;
    timerPid = timer;
    resolution = secondsPerTick;
    // Rounds down to whole ticks: 1/1000 s per tick gives 1000, 3/1000 s gives 333. The test on
    // the numerator keeps a zero resolution out of the division.
    ticksPerSecond = secondsPerTick.Numerator() > 0 ? static_cast<uint32_t>((Rational(1) / secondsPerTick).Floor()) : 0;
}

const AcquisitionChannel* AcquisitionController::findChannel(int32_t channelId) const
{
    for (const auto& channel : channels)
    {
        if (channel->getId() == channelId)
            return channel.get();
    }
    return nullptr;
}

// Clients may attach before their channel is defined, so an unknown id gets an undefined channel
// here that defineChannel() fills in later. This also keeps the ids in the list unique.
AcquisitionChannel* AcquisitionController::findOrCreate(int32_t channelId)
{
    if (const AcquisitionChannel* channel = findChannel(channelId))
        return const_cast<AcquisitionChannel*>(channel);
    channels.push_back(std::make_unique<AcquisitionChannel>(channelId));
    return channels.back().get();
}

void AcquisitionController::defineChannel(int32_t channelId, uint32_t cycle, int32_t offset, int32_t destination,
                                          int32_t headerWord, uint32_t intCapacity, uint32_t poolSize,
                                          bool reportsViaTimer, uint32_t pairCapacity)
{
    if (!inInitPhase())
        return;
    AcquisitionChannel* channel = findOrCreate(channelId);
    if (channel->isDefined())
    {
        PANIC("Do not initialize twice");
        return;
    }
    channel->define(cycle, offset, destination, headerWord, intCapacity, poolSize, reportsViaTimer, pairCapacity);
    // triggerChannel() takes the first match, so it relies on this order to find the smallest
    // cycle; channels with equal cycles keep their places. The sort moves the owning pointers and
    // not the channels, so pointers to a channel stay valid.
    std::stable_sort(channels.begin(), channels.end(),
                     [](const auto& a, const auto& b) { return a->getCycle() < b->getCycle(); });
}

void AcquisitionController::attachToChannel(int32_t channelId, AcquisitionChannelClient* client)
{
    if (inInitPhase())
        findOrCreate(channelId)->attach(client);
}

AcquisitionChannel* AcquisitionController::triggerChannel() const
{
    // A channel that has clients but was never defined has no pool and no cycle: it never triggers.
    for (const auto& channel : channels)
    {
        if (channel->isDefined() && channel->reportsThroughTimer())
            return channel.get();
    }
    return nullptr;
}

AcquisitionChannel* AcquisitionController::registrationTrigger()
{
    if (phase != PHASE_INIT && phase != PHASE_REGISTER_SIGNALS)
    {
        PANIC("Not in PHASE_INIT or PHASE_REGISTER_SIGNALS anymore!");
        return nullptr;
    }
    // A negative numerator marks a resolution that has not been configured yet.
    if (resolution.Numerator() < 0)
    {
        PANIC("ConfigureRawData must be called before first call to RegisterRawDataSignal function");
        return nullptr;
    }
    AcquisitionChannel* trigger = triggerChannel();
    if (trigger == nullptr)
        PANIC(NO_TRIGGER_CHANNEL);
    return trigger;
}

void AcquisitionController::RegisterRawDataSignal(uint16_t source, const std::string& name, const std::string& unit,
                                                  const Rational& interval, const Rational& countsPerUnit,
                                                  bool initiallyActive)
{
    AcquisitionChannel* trigger = registrationTrigger();
    if (trigger == nullptr)
        return;
    RawDataSignalService* rawData = ServiceSlot<RawDataSignalService>::Get();
    if (rawData != nullptr && managerPid != -1)
    {
        RawDataSignalService::Source description;
        description.number = source;
        description.name = name;
        description.countsPerUnit = countsPerUnit;
        description.unit = unit;
        // The time base is the time between two trigger steps: 1/1000 s per tick and a cycle of 10
        // give 1/100 s.
        description.timeBase = resolution * static_cast<int32_t>(trigger->getCycle());
        description.interval = interval;
        description.initiallyActive = initiallyActive;
        rawData->announce(description, managerPid);
    }
    // The phase moves on even when there is no service or manager to announce to, so from here on
    // no channel can be defined or attached to.
    phase = PHASE_REGISTER_SIGNALS;
}

RawDataVariantSource* AcquisitionController::registerVariantSource(uint16_t source, const std::string& name)
{
    AcquisitionChannel* trigger = registrationTrigger();
    if (trigger == nullptr)
        return nullptr;
    RawDataSignalService* rawData = ServiceSlot<RawDataSignalService>::Get();
    if (rawData == nullptr)
        return nullptr;
    phase = PHASE_REGISTER_SIGNALS;
    return rawData->makeVariantSource(source, name, timerPid, managerPid,
                                      resolution * static_cast<int32_t>(trigger->getCycle()));
}

void AcquisitionController::Start()
{
    if (phase == PHASE_STARTED)
    {
        PANIC("Already started!");
        return;
    }
    AcquisitionChannel* trigger = triggerChannel();
    if (trigger == nullptr)
    {
        PANIC(NO_TRIGGER_CHANNEL);
        return;
    }
    trigger->markAsTrigger();
    OSMonitor::Enable();
    // Both registrations must come before the phase changes to PHASE_STARTED, because
    // registrationTrigger() refuses them afterwards.
    RegisterRawDataSignal(CPU_LOAD_SOURCE, "Cpu Load", "%", Rational(1), Rational(10), true);
    RegisterRawDataSignal(HEAP_USED_SOURCE, "Heap Used", "MB", Rational(1), Rational(1000000), true);
    for (const auto& channel : channels)
    {
        // The cycle of each reporting channel has to be a multiple of the trigger's: with a
        // trigger cycle of 4, a cycle of 8 passes and 10 panics.
        if (channel->isDefined() && channel->reportsThroughTimer() && channel->getCycle() % trigger->getCycle() != 0)
            PANIC("RAWData resolution does not fit with signal data rate.");
    }
    phase = PHASE_STARTED;
}

void AcquisitionController::tick(int32_t pid)
{
    // A pid of -1 stands for the configured timer process; when that is -1 too, nothing is
    // stepped.
    const int32_t forwarder = pid == -1 ? timerPid : pid;
    if (forwarder == -1 || phase != PHASE_STARTED)
        return;
    for (const auto& channel : channels)
    {
        if (channel->isDefined())
            channel->step(forwarder);
    }
}

// Takes back a signal that a channel has sent out. An orphaned signal reports the id -1, so it
// normally finds no owner, and the free() below then deletes it.
void AcquisitionController::collectChannelSignal(AcquisitionChannelSignal* signal)
{
    AcquisitionChannel* owner = nullptr;
    for (const auto& channel : channels)
    {
        if (channel->getId() == signal->getChannelId())
            owner = channel.get();
    }
    if (owner == nullptr)
    {
        signal->free();
        return;
    }
    const bool trigger = owner->isTriggerChannel();
    // Without a manager to take it there is no load record.
    const bool recordDue = trigger && managerPid != -1 && recordCount + 1 >= static_cast<int32_t>(ticksPerSecond);
    // The load record takes a copy of the stamp that the release takes from the signal.
    const std::shared_ptr<const RawDataTimeStamp> stamp = recordDue ? signal->sharedTimeStamp() : nullptr;
    // The signal belongs to its channel again after this call and must not be used any more, which
    // is why the trigger flag and the stamp are fetched above.
    owner->collect(signal);
    if (!recordDue)
    {
        if (trigger)
            ++recordCount;
        return;
    }
    // With 1000 ticks per second, 999 trigger signals after a reset are just counted and the
    // 1000th sends the record. The count restarts even if the stamp turns out to be missing, so
    // that record is skipped and not tried again with the next signal.
    recordCount = 0;
    if (stamp == nullptr)
    {
        PANIC("No timestamp attached");
        return;
    }
    if (RawDataSignalService* rawData = ServiceSlot<RawDataSignalService>::Get())
        rawData->sendStampedPoints(*stamp,
                                   {{CPU_LOAD_SOURCE, static_cast<int32_t>(OSMonitor::GetProcessorLoad())},
                                    {HEAP_USED_SOURCE, static_cast<int32_t>(OSMonitor::GetHeapInUse())}},
                                   managerPid);
}
