#include "FractionBoxCoreFactory.h"

#include "CoreBase.h"
#include "FractionBoxMain.h"
#include "OSUtil.h"

namespace
{
constexpr const char* MODEL = "P5112K";
constexpr const char* OLDER_MODEL = "P5106K";
constexpr const char* FAMILY_ID = "4740";
}  // namespace

FractionBoxCoreFactory::FractionBoxCoreFactory() : CoreFactory(CORE_TYPE) {}

FractionBoxCoreFactory::~FractionBoxCoreFactory() = default;

void FractionBoxCoreFactory::createMain(CoreBase* core, InitSignal*)
{
    CoreConfiguration& configuration = core->getConfiguration();
    configuration.setTypeCheckFunction(&isFractionBoxModel);
    configuration.setFamilyFunction([](const std::string&, bool, bool) { return getFractionBoxFamilyId(); });
    main = new FractionBoxMain;
    mainProcess = main;
    main->Start();
}

void FractionBoxCoreFactory::destroyMain(CoreBase*, DeInitSignal*)
{
    if (main != nullptr)
        (void)OSUtil::KillProcess(main->GetPid(), OSUtil::WAIT_INFINITE);  // another process, no time limit
    delete main;
    main = nullptr;
    mainProcess = nullptr;
}

CoreFactory* createFractionBoxCoreFactory()
{
    return new FractionBoxCoreFactory;
}

bool isFractionBoxModel(const std::string& model)
{
    return model == MODEL || model == OLDER_MODEL;
}

std::string getFractionBoxFamilyId()
{
    return FAMILY_ID;
}
