#include "ParameterHandler.h"

#include "DynamicCoreParts.h"
#include "ParameterContextSignal.h"

namespace
{
class ParameterHandlerMaker final : public DynamicProcessMaker
{
public:
    AppProcess* create(const DynamicCoreSetup&) override { return new ParameterHandler(); }
};

ParameterHandlerMaker maker;
const DynamicCoreParts::ProcessRegistrar registrar("ParameterHandler", maker);
}  // namespace

ParameterHandler::ParameterHandler() : AppProcess("ParameterHandler", PRIORITY, STACK_SIZE, 1) {}

ParameterHandler::~ParameterHandler() = default;

void ParameterHandler::sigHandler(SigBase* signal)
{
    if (signalCast<PushSignal>(signal) != nullptr || signalCast<PopSignal>(signal) != nullptr)
        signal->ReturnToSender();
    else
        handleSystemSignal(signal);
}
