#include "RegProcess.h"

#include "CARegistry.h"
#include "OSUtilBlock.h"
#include "OSUtilProcessInfo.h"
#include "SigBase.h"
#include "SigConsumer.h"
#include "TickSignal.h"
#include "TraceServer.h"

void RegProcess::onThreadStart()
{
    const int32_t block = OSUtil::GetCurrentBlock();
    if (OSUtil::HasBlockInfo(block))
    {
        // Registry files name their core folder themselves: the process's own block must add none.
        OSUtil::tBlockInfo info = OSUtil::GetBlockInfo(block);
        info.directory.clear();
        OSUtil::SetBlockInfo(info);
        TraceServer::RegisterBlock(block, info.name.c_str(), TraceServer::BLOCK_SHARED, false);
    }
    CARegistry::SetProcessId(OSUtil::GetCurrentPid());
}

void RegProcess::onThreadEnd()
{
    // The block goes with its registry process: its entry leaves the trace server's tables.
    TraceServer::UnregisterBlock(OSUtil::GetCurrentBlock());
    CARegistry::SetProcessId(-1);
}

int RegProcess::route(SigBase* signal)
{
    if (SigConsumer* consumer = signal->getConsumer())
    {
        consumer->consume(signal);
        // A sender that waits for its signal gets it back; a tick signal belongs to its timer client,
        // which frees it.
        if (signal->isSentSynchronously())
            signal->ReturnToSender();
        else if (signalCast<TickSignal>(signal) == nullptr)
            signal->free();
        return 0;
    }
    sigHandler(signal);
    signal->free();
    return 0;
}

void RegProcess::sigHandler(SigBase*) {}
