#include "AcquisitionController.h"

#include "AcquisitionChannel.h"
#include "AcquisitionChannelSignal.h"
#include "Assertion.h"
#include "BlockInstances.h"

#include <algorithm>

namespace
{
BlockInstances<AcquisitionController>& controllers()
{
    static auto* theControllers = new BlockInstances<AcquisitionController>;
    return *theControllers;
}
}  // namespace

AcquisitionController* AcquisitionController::instance()
{
    return controllers().forCurrentBlock([] { return new AcquisitionController; });
}

void AcquisitionController::destroyInstance()
{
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

AcquisitionChannel* AcquisitionController::findOrCreate(int32_t channelId)
{
    for (const auto& channel : channels)
    {
        if (channel->getId() == channelId)
            return channel.get();
    }
    channels.push_back(std::make_unique<AcquisitionChannel>(channelId));
    return channels.back().get();
}

void AcquisitionController::defineChannel(int32_t channelId, uint32_t cycle, int32_t offset, int32_t destination,
                                          int32_t /*headerWord*/, uint32_t intCapacity, uint32_t poolSize,
                                          bool reportsViaTimer, uint32_t /*pairCapacity*/)
{
    if (!inInitPhase())
        return;
    AcquisitionChannel* channel = findOrCreate(channelId);
    if (channel->isDefined())
    {
        PANIC("Do not initialize twice");
        return;
    }
    channel->define(cycle, offset, destination, intCapacity, poolSize, reportsViaTimer);
    std::stable_sort(channels.begin(), channels.end(),
                     [](const auto& a, const auto& b) { return a->getCycle() < b->getCycle(); });
}

void AcquisitionController::attachToChannel(int32_t channelId, AcquisitionChannelClient* client)
{
    if (inInitPhase())
        findOrCreate(channelId)->attach(client);
}

void AcquisitionController::Start()
{
    if (phase == PHASE_STARTED)
    {
        PANIC("Already started!");
        return;
    }
    phase = PHASE_STARTED;
}

void AcquisitionController::tick(int32_t timerPid)
{
    if (phase != PHASE_STARTED)
        return;
    for (const auto& channel : channels)
    {
        if (channel->isDefined())
            channel->step(timerPid);
    }
}

void AcquisitionController::collectChannelSignal(AcquisitionChannelSignal* signal)
{
    for (const auto& channel : channels)
    {
        if (channel->getId() == signal->getChannelId())
        {
            channel->collect(signal);
            return;
        }
    }
    signal->free();
}
