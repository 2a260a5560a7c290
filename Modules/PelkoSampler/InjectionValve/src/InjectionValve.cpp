#include "InjectionValve.h"

#include "SignalType.h"
#include "TotabSignal.h"
#include "Trace.h"

TYPED_OBJECT_DEFINE(InjectionValve, OpSeqDeviceGeneric, SignalType::KIND_OTHER, "InjectionValve")

namespace
{
TraceScope valveTrace("InjectionValve");
TraceScope valveDiagTrace("InjectionValveDiag");

constexpr const char* NAME = "InjectionValve";

bool isValveToken(int32_t token)
{
    return (token >= 19500 && token <= 19510) || (token >= 19565 && token <= 19577);
}
}  // namespace

InjectionValve::InjectionValve(int32_t driveId) : OpSeqDeviceGeneric(false, 1, NAME, true, false), driveId(driveId) {}

InjectionValve::~InjectionValve() = default;

bool InjectionValve::handleTotabSignal(TotabSignal* signal)
{
    if (!isValveToken(signal->getToken()))
        return false;
    TRACE_STREAM(valveTrace, 1, getName() << ": valve not driven, '" << signal->getInstruction() << "' refused");
    signal->setReplyCode(REPLY_NOT_AVAILABLE);
    signal->setAck(0);
    return true;
}

void InjectionValve::doAction(uint32_t channel, bool)
{
    // No job of the valve is built: whatever reaches it comes back refused.
    finishAction(REPLY_NOT_AVAILABLE, channel);
}
