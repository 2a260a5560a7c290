#include "SWWatchdogLink.h"

#include "AppProcess.h"
#include "GPInfoSignal.h"
#include "OSUtilHunt.h"

void SWWatchdogLink::lookUp()
{
    if (pid != -1)
        return;
    int32_t found = -1;
    if (OSUtil::Hunt("SWWatchdog", 0, &found, nullptr))
        pid = found;
}

bool SWWatchdogLink::report(AppProcess& process)
{
    int32_t watchdog = pid;
    if (watchdog == -1)
        return false;
    SigBase* signal = new GPInfoSignal(UNIT_HANDLED, 0, "");
    process.sendSynchronousSignal(signal, watchdog, false, timeoutMs);
    if (signal == nullptr)
    {
        pid.compare_exchange_strong(watchdog, -1);
        return false;
    }
    signal->free();
    return true;
}
