#include "DeviceCalibratedPeristalticPumps.h"

#include "AcquisitionController.h"
#include "Rational.h"
#include "SignalType.h"
#include "TotabSignal.h"
#include "Trace.h"

TYPED_OBJECT_DEFINE(DeviceCalibratedPeristalticPumps, OpSeqDeviceGeneric, SignalType::KIND_OTHER,
                    "DeviceCalibratedPeristalticPumps")

namespace
{
TraceScope pumpsTrace("DeviceCalibratedPeristalticPumps");

constexpr const char* NAME = "DeviceCalibratedPeristalticPumps";
// The channel's period in ticks of the controller's base period of 5 ms: 1/50 s.
constexpr uint32_t CHANNEL_CYCLE = 4;
constexpr uint32_t CHANNEL_INT_CAPACITY = 20;
constexpr uint32_t CHANNEL_POOL = 50;
}  // namespace

DeviceCalibratedPeristalticPumps* DeviceCalibratedPeristalticPumps::instance()
{
    static DeviceCalibratedPeristalticPumps device;
    return &device;
}

DeviceCalibratedPeristalticPumps::DeviceCalibratedPeristalticPumps() : OpSeqDeviceGeneric(false, 1, NAME, true, false)
{
}

DeviceCalibratedPeristalticPumps::~DeviceCalibratedPeristalticPumps() = default;

void DeviceCalibratedPeristalticPumps::defineAcquisition(AcquisitionController& acquisition, int32_t receiverPid)
{
    acquisition.defineChannel(ACQUISITION_CHANNEL, CHANNEL_CYCLE, 0, receiverPid, 0, CHANNEL_INT_CAPACITY, CHANNEL_POOL,
                              true, 0);
}

bool DeviceCalibratedPeristalticPumps::handleTotabSignal(TotabSignal* signal)
{
    if (signal->getToken() < FIRST_TOKEN || signal->getToken() > LAST_TOKEN)
        return false;
    TRACE_STREAM(pumpsTrace, 1, getName() << ": pumps not driven, '" << signal->getInstruction() << "' refused");
    signal->setReplyCode(REPLY_NOT_AVAILABLE);
    signal->setAck(0);
    return true;
}

void DeviceCalibratedPeristalticPumps::doAction(uint32_t channel, bool)
{
    // No job of the pumps is built: whatever reaches them comes back refused.
    finishAction(REPLY_NOT_AVAILABLE, channel);
}
