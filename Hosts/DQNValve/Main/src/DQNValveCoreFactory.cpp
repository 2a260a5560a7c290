#include "DQNValveCoreFactory.h"

#include "CoreBase.h"
#include "DQNValveMain.h"
#include "OSUtil.h"

namespace
{
constexpr const char* MODEL = "P5101K";
constexpr size_t MODEL_LENGTH = 6;
constexpr const char* FAMILY_ID = "4730";
}  // namespace

DQNValveCoreFactory::DQNValveCoreFactory() : CoreFactory(CORE_TYPE) {}

DQNValveCoreFactory::~DQNValveCoreFactory() = default;

void DQNValveCoreFactory::createMain(CoreBase* core, InitSignal*)
{
    CoreConfiguration& configuration = core->getConfiguration();
    configuration.setTypeCheckFunction(&isDQNValveModel);
    configuration.setFamilyFunction([](const std::string&, bool, bool) { return getDQNValveFamilyId(); });
    main = new DQNValveMain;
    mainProcess = main;
    main->Start();
}

void DQNValveCoreFactory::destroyMain(CoreBase*, DeInitSignal*)
{
    if (main != nullptr)
        (void)OSUtil::KillProcess(main->GetPid(), OSUtil::WAIT_INFINITE);  // another process, no time limit
    delete main;
    main = nullptr;
    mainProcess = nullptr;
}

CoreFactory* createDQNValveCoreFactory()
{
    return new DQNValveCoreFactory;
}

bool isDQNValveModel(const std::string& model)
{
    return model.size() >= MODEL_LENGTH && model.compare(0, MODEL_LENGTH, MODEL) == 0;
}

std::string getDQNValveFamilyId()
{
    return FAMILY_ID;
}
