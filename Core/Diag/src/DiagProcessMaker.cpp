// Each core makes its diagnosis process as its part "DiagProcess": the static core its variant, every
// other core the dynamic one.
#include "DynamicCoreParts.h"
#include "DynamicDiagProcess.h"
#include "StaticCoreMain.h"
#include "StaticDiagProcess.h"

namespace
{
class DiagProcessMaker final : public DynamicProcessMaker
{
public:
    AppProcess* create(const DynamicCoreSetup& setup) override
    {
        if (setup.coreType == StaticCoreMain::CORE_TYPE)
            return new StaticDiagProcess();
        return new DynamicDiagProcess();
    }
};

DiagProcessMaker maker;
const DynamicCoreParts::ProcessRegistrar registrar("DiagProcess", maker);
}  // namespace
