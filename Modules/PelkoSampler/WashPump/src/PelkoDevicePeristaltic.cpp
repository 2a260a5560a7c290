#include "PelkoDevicePeristaltic.h"

#include "SignalType.h"
#include "TotabSignal.h"
#include "Trace.h"

TYPED_OBJECT_DEFINE(PelkoDevicePeristaltic, OpSeqDeviceGeneric, SignalType::KIND_OTHER, "PelkoDevicePeristaltic")

namespace
{
TraceScope washPumpTrace("WashPump");

constexpr const char* NAME = "PeristalticDevices";
}  // namespace

PelkoDevicePeristaltic* PelkoDevicePeristaltic::instance()
{
    static PelkoDevicePeristaltic device;
    return &device;
}

PelkoDevicePeristaltic::PelkoDevicePeristaltic() : OpSeqDeviceGeneric(false, 1, NAME, true, false) {}

PelkoDevicePeristaltic::~PelkoDevicePeristaltic() = default;

bool PelkoDevicePeristaltic::handleTotabSignal(TotabSignal* signal)
{
    if (signal->getToken() != TOKEN_START && signal->getToken() != TOKEN_STOP)
        return false;
    TRACE_STREAM(washPumpTrace, 1, getName() << ": wash pumps not driven, '" << signal->getInstruction() << "' refused");
    signal->setReplyCode(REPLY_NOT_AVAILABLE);
    signal->setAck(0);
    return true;
}

void PelkoDevicePeristaltic::doAction(uint32_t channel, bool)
{
    // No job of the pumps is built: whatever reaches them comes back refused.
    finishAction(REPLY_NOT_AVAILABLE, channel);
}
