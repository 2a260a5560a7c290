#include "PelkoStaticMain.h"

#include "DiagnosisService.h"
#include "FanService.h"
#include "InitSignal.h"
#include "OSUtil.h"
#include "ObjectDefinitionService.h"
#include "RackDefinitionService.h"
#include "ServiceSlot.h"

namespace
{
const char* const BUILT_IN_PLATES[] = {"*96Morvane*", "*384Morvane*", "*54VialPlate*", "*40VialPlate*",
                                       "*15VialPlate*"};
constexpr int FAN_INDEX = 0;
constexpr int FAN_VALUE = 80;
}  // namespace

PelkoStaticMain::PelkoStaticMain()
    : AppProcess("PelkoStaticMain", 25, 8000, 1),
      objectDefinitionFactory(nullptr),
      diagnosis(ServiceSlot<DiagnosisService>::Get())
{
    if (diagnosis != nullptr)
        diagnosis->create();
    else
        traceServiceMissing("diagnosis ADC and PWM");
    if (ObjectDefinitionService* objectDefinitions = ServiceSlot<ObjectDefinitionService>::Get())
        objectDefinitionFactory = objectDefinitions->createFactory();
    else
        traceServiceMissing("object definition factory");
}

PelkoStaticMain::~PelkoStaticMain()
{
    if (objectDefinitionFactory != nullptr)
        (void)OSUtil::KillProcess(objectDefinitionFactory->GetPid(), OSUtil::WAIT_INFINITE);  // never false: no limit
    delete objectDefinitionFactory;
    if (diagnosis != nullptr)
        diagnosis->destroy();
}

void PelkoStaticMain::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 2)
    {
        if (ObjectDefinitionService* objectDefinitions = ServiceSlot<ObjectDefinitionService>::Get())
        {
            objectDefinitions->start();
            for (const char* plate : BUILT_IN_PLATES)
                objectDefinitions->addPlateDefinition(plate);
        }
        else
        {
            traceServiceMissing("object definitions");
        }
        if (RackDefinitionService* racks = ServiceSlot<RackDefinitionService>::Get())
            racks->registerDefaultRacks();
        else
            traceServiceMissing("default rack definitions");
    }
    else if (signal->getPhase() == 5)
    {
        if (FanService* fans = ServiceSlot<FanService>::Get())
            fans->sendFanSetting(FAN_INDEX, FAN_VALUE);
        else
            traceServiceMissing("fan handler");
    }
    AppProcess::DefaultInitHandler(signal);
}
