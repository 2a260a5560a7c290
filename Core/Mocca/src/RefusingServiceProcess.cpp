/*
 * Stands in for a service that is not available: commands are acknowledged and returned with a
 * refusal, so that a sender waiting for the reply is not left hanging. Other signals get the
 * normal system handling.
 */
#include "RefusingServiceProcess.h"

#include "InitSignal.h"
#include "DeInitSignal.h"
#include "OSUtil.h"
#include "TotabSignal.h"
#include "Trace.h"

namespace
{
TraceScope refusingScope("RefusingServiceProcess");

constexpr uint32_t STACK_SIZE = 8000;
}  // namespace

RefusingServiceProcess::RefusingServiceProcess(const char* name, uint8_t priority, uint32_t stackSize, int joinFlag)
    : AppProcess(name, priority, stackSize, joinFlag)
{
}

// Called from the derived destructor, so that the process has ended before its object is taken
// apart.
void RefusingServiceProcess::end()
{
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
}

void RefusingServiceProcess::sigHandler(SigBase* signal)
{
    if (auto* command = signalCast<TotabSignal>(signal))
    {
        TRACE_PRINTF(refusingScope, 1, "%s: command %d refused: not available", GetName().c_str(),
                     static_cast<int>(command->getToken()));
        // The code is set before the signal is returned, since it belongs to the sender
        // afterwards.
        command->setReplyCode(REPLY_REFUSED);
        command->setAck(1);
        command->ReturnToSender();
        return;
    }
    handleSystemSignal(signal);
}

AnalysisRepeater::AnalysisRepeater() : RefusingServiceProcess("AnalysisRepeater", 25, STACK_SIZE, 1) {}
AnalysisRepeater::~AnalysisRepeater()
{
    end();
}
