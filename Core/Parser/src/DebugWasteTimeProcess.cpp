#include "DebugWasteTimeProcess.h"

#include "OSUtil.h"
#include "OSUtilClock.h"
#include "SigBase.h"
#include "Trace.h"

namespace
{
TraceScope wasteScope("DebugWasteTimeProcess");
}  // namespace

DebugWasteTimeProcess::DebugWasteTimeProcess(uint8_t priority, uint32_t msecs)
    : AppProcess("DebugWasteTimeProcess", priority, 8000, 0), msecs(msecs)
{
}

DebugWasteTimeProcess::~DebugWasteTimeProcess()
{
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);  // another process, no time limit: never false
}

void DebugWasteTimeProcess::run()
{
    TRACE_STREAM(wasteScope, 1, "DebugWasteTimeProcess: start waste time");
    uint32_t startMicros = 0;
    const uint64_t start = OSUtil::GetMsTicks64(&startMicros);
    const uint64_t end = start + msecs;
    for (;;)
    {
        uint32_t micros = 0;
        const uint64_t now = OSUtil::GetMsTicks64(&micros);
        if (now > end || (now == end && micros >= startMicros))
            break;
    }
    TRACE_STREAM(wasteScope, 1, "DebugWasteTimeProcess: finished waste time");
    done = true;
}

void DebugWasteTimeProcess::sigHandler(SigBase* signal)
{
    handleSystemSignal(signal);
}
