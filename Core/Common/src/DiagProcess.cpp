#include "DiagProcess.h"

#include "DiagPidTable.h"
#include "DynamicCoreParts.h"
#include "OSUtil.h"
#include "OSUtilProcessInfo.h"

namespace
{
class DiagProcessMaker final : public DynamicProcessMaker
{
public:
    AppProcess* create(const DynamicCoreSetup&) override { return new DiagProcess(); }
};

DiagProcessMaker maker;
const DynamicCoreParts::ProcessRegistrar registrar("DiagProcess", maker);
}  // namespace

DiagProcess::DiagProcess() : AppProcess("DiagProcess", PRIORITY, STACK_SIZE, 0) {}

DiagProcess::~DiagProcess()
{
    // The thread ends first, so that it cannot enter itself after the entry has gone.
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);  // another process, no time limit: never false
    const int32_t block = registeredBlock.exchange(-1);
    if (block != -1)
        DiagPidTable::setDiagPid(block, -1);
}

void DiagProcess::onThreadStart()
{
    AppProcess::onThreadStart();
    registeredBlock.store(OSUtil::GetCurrentBlock());
    DiagPidTable::registerDiagPid();
}

void DiagProcess::sigHandler(SigBase* signal) { handleSystemSignal(signal); }
