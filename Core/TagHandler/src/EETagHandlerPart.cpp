// The static core's part "EETagHandler": a process of that name that keeps the program's in-memory
// EEPROM tag handler, names itself in its registrations from INIT phase 1 and answers the tag objects'
// requests on its thread.
#include "AppProcess.h"
#include "DynamicCoreParts.h"
#include "EETagHandler.h"
#include "InitSignal.h"
#include "OSUtil.h"

namespace
{
class EETagHandlerProcess final : public AppProcess
{
public:
    EETagHandlerProcess() : AppProcess("EETagHandler", 25, 8000, 0) {}
    // The thread ends before the handler it may reach goes.
    ~EETagHandlerProcess() override { (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE); }

    void sigHandler(SigBase* signal) override
    {
        if (!handler.handle(signal))
            handleSystemSignal(signal);
    }
    // In INIT phase 1 the handler learns where its registrations go; a core without the process
    // "TagHandler" is fatal.
    void DefaultInitHandler(InitSignal* signal) override
    {
        if (signal->getPhase() == 1)
            handler.connect(GetPid(), signal->getPid("TagHandler"));
        AppProcess::DefaultInitHandler(signal);
    }

private:
    EETagHandler handler;
};

class EETagHandlerMaker final : public DynamicProcessMaker
{
public:
    AppProcess* create(const DynamicCoreSetup&) override { return new EETagHandlerProcess(); }
};

EETagHandlerMaker maker;
const DynamicCoreParts::ProcessRegistrar registrar("EETagHandler", maker);
}  // namespace
