/*
 * Answers each TotabSignal without carrying it out: the token is traced, the acknowledge value is
 * set to 0 and the signal goes back to its sender, while other signals reach the system handler.
 */
#include "InertValveCompanion.h"

#include "TotabSignal.h"
#include "Trace.h"
#include "TraceScope.h"

namespace
{
TraceScope scope("RotaryValveCompanion");
}  // namespace

InertValveCompanion::InertValveCompanion(const std::string& name) : AppProcess(name.c_str(), PRIORITY, STACK_SIZE, 1)
{
}

InertValveCompanion::~InertValveCompanion() = default;

void InertValveCompanion::sigHandler(SigBase* signal)
{
    if (auto* command = signalCast<TotabSignal>(signal))
    {
        TRACE_STREAM(scope, 1, GetName() << " does not serve command " << command->getToken());
        command->setAck(0);
        command->ReturnToSender();
        return;
    }
    handleSystemSignal(signal);
}
