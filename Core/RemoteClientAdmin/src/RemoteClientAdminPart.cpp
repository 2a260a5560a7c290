// The administration as a part of every dynamic core, and its dump on the debug shell.
#include "DynamicCoreParts.h"
#include "RemoteClientAdminProcess.h"
#include "TraceFunction.h"

namespace
{
class RemoteClientAdminMaker final : public DynamicProcessMaker
{
public:
    AppProcess* create(const DynamicCoreSetup&) override { return new RemoteClientAdminProcess(); }
};

RemoteClientAdminMaker maker;
const DynamicCoreParts::ProcessRegistrar registrar("RemoteClientAdminProcess", maker);

int Dump(StringTokenizer&)
{
    if (RemoteClientAdminProcess* admin = RemoteClientAdminProcess::instanceOfCurrentBlock())
        admin->dump();
    return TraceFunction::SUCCESS;
}

TraceFunction dumpFunction(&Dump, "RemoteClientAdmin_Dump()");
}  // namespace
