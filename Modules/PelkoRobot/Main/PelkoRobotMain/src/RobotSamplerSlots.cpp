#include "RobotSamplerSlots.h"

#include "AcquisitionController.h"
#include "OSUtilClock.h"
#include "RobotMotorRegistry.h"
#include "TraceSignalProbe.h"

#include <atomic>

namespace
{
// The interrupt counts itself in before it reads the slots, so that emptying them knows when no call
// uses the sampler's objects any more.
std::atomic<AcquisitionController*> samplerAcquisition{nullptr};
std::atomic<TraceSignalProbe*> samplerProbe{nullptr};
std::atomic<int32_t> slotReaders{0};
}  // namespace

void robotTransportSamplerStartup()
{
    RobotMotorRegistry::instance().samplerPresent = 1;
    samplerAcquisition.store(AcquisitionController::instance());
    samplerProbe.store(TraceSignalProbe::instance());
}

void robotTransportSamplerShutdown()
{
    samplerAcquisition.store(nullptr);
    samplerProbe.store(nullptr);
    while (slotReaders.load() != 0)
        OSUtil::Delay(1);
}

void sampleSamplerSlots()
{
    slotReaders.fetch_add(1);
    if (AcquisitionController* acquisition = samplerAcquisition.load())
        acquisition->tick(-1);
    if (TraceSignalProbe* probe = samplerProbe.load())
        probe->sample();
    slotReaders.fetch_sub(1);
}
