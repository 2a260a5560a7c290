#include "PelkoStaticMain.h"

#include "InitSignal.h"
#include "ModuleServices.h"
#include "OSUtil.h"

namespace
{
const char* const BUILT_IN_PLATES[] = {"*96Morvane*", "*384Morvane*", "*54VialPlate*", "*40VialPlate*",
                                       "*15VialPlate*"};
constexpr int FAN_INDEX = 0;
constexpr int FAN_VALUE = 80;
}  // namespace

PelkoStaticMain::PelkoStaticMain() : AppProcess("PelkoStaticMain", 25, 8000, 1), objectDefinitionFactory(nullptr)
{
    const ModuleServices& services = getModuleServices();
    if (services.createDiagnosis)
        services.createDiagnosis();
    else
        traceServiceMissing("diagnosis ADC and PWM");
    if (services.createObjectDefinitionFactory)
        objectDefinitionFactory = services.createObjectDefinitionFactory();
    else
        traceServiceMissing("object definition factory");
}

PelkoStaticMain::~PelkoStaticMain()
{
    if (objectDefinitionFactory != nullptr)
        OSUtil::KillProcess(objectDefinitionFactory->GetPid(), OSUtil::WAIT_INFINITE);
    delete objectDefinitionFactory;
    if (getModuleServices().destroyDiagnosis)
        getModuleServices().destroyDiagnosis();
}

void PelkoStaticMain::DefaultInitHandler(InitSignal* signal)
{
    const ModuleServices& services = getModuleServices();
    if (signal->getPhase() == 2)
    {
        if (services.startObjectDefinitions && services.addPlateDefinition)
        {
            services.startObjectDefinitions();
            for (const char* plate : BUILT_IN_PLATES)
                services.addPlateDefinition(plate);
        }
        else
        {
            traceServiceMissing("object definitions");
        }
        if (services.registerDefaultRacks)
            services.registerDefaultRacks();
        else
            traceServiceMissing("default rack definitions");
    }
    else if (signal->getPhase() == 5)
    {
        if (services.sendFanSetting)
            services.sendFanSetting(FAN_INDEX, FAN_VALUE);
        else
            traceServiceMissing("fan handler");
    }
    AppProcess::DefaultInitHandler(signal);
}
