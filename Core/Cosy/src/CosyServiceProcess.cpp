/*
 * Gives a service process its fallback signal handling: Totab commands are refused and returned,
 * clears are freed, and anything else goes to handleSystemSignal.
 */
#include "CosyServiceProcess.h"

#include "ClearSig.h"
#include "OSUtil.h"
#include "TotabSignal.h"

CosyServiceProcess::CosyServiceProcess(const char* name) : AppProcess(name, PRIORITY, STACK_SIZE, 0) {}

CounterManager::~CounterManager()
{
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
}

void CosyServiceProcess::sigHandler(SigBase* signal)
{
    if (auto* command = signalCast<TotabSignal>(signal))
    {
        command->setReplyCode(REPLY_NOT_ACCEPTED);
        command->setAck(0);
        // The command goes back to its sender, so unlike the clear it is not freed here.
        command->ReturnToSender();
    }
    else if (signalCast<ClearSig>(signal) != nullptr)
        signal->free();  // nothing is kept that a clear could remove
    else
        handleSystemSignal(signal);
}
