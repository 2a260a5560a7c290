#include "PositionClusterClient.h"

#include "Assertion.h"
#include "PositionClusterClientSignal.h"
#include "Trace.h"
#include "TraceScope.h"

namespace
{
TraceScope scope("PositionClusterClient");

constexpr const char* NAMES[] = {"ValvePathClient", "ValvePath1Client", "ValvePath2Client"};
}  // namespace

PositionClusterClient::PositionClusterClient(int32_t valveIndex) : InertValveCompanion(processName(valveIndex)) {}

PositionClusterClient::~PositionClusterClient() = default;

const char* PositionClusterClient::processName(int32_t valveIndex)
{
    return NAMES[valveIndex];
}

void PositionClusterClient::sigHandler(SigBase* signal)
{
    auto* target = signalCast<PositionClusterClientSignal>(signal);
    if (target == nullptr)
    {
        InertValveCompanion::sigHandler(signal);
        return;
    }
    const int32_t type = target->GetType();
    if (type != PositionClusterClientSignal::TYPE_SWITCH && type != PositionClusterClientSignal::TYPE_SWITCH_PATH)
    {
        PANIC("unexpected type");
        return;
    }
    // The mode waits for the answer: the signal always goes back.
    TRACE_STREAM(scope, 1, GetName() << " sigHandler(PositionClusterClientSignal) receives "
                                     << (type == PositionClusterClientSignal::TYPE_SWITCH ? "TYPE_SWITCH" : "TYPE_SWITCH_PATH")
                                     << " but has no connected partners, ignored");
    target->setAccepted(false);
    target->ReturnToSender();
}
