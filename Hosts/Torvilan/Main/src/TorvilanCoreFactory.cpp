/*
 * Starts the Torvilan main process for a core and ends it again, after giving the core's
 * configuration the functions that recognise the model and name its family.
 */
#include "TorvilanCoreFactory.h"

#include "CoreBase.h"
#include "OSUtil.h"
#include "TorvilanMain.h"

namespace
{
constexpr const char* MODEL = "P5107K";
constexpr size_t MODEL_LENGTH = 6;
constexpr const char* FAMILY_ID = "4730";
}  // namespace

TorvilanCoreFactory::TorvilanCoreFactory() : CoreFactory(CORE_TYPE) {}

TorvilanCoreFactory::~TorvilanCoreFactory() = default;

void TorvilanCoreFactory::createMain(CoreBase* core, InitSignal*)
{
    CoreConfiguration& configuration = core->getConfiguration();
    configuration.setTypeCheckFunction(&isTorvilanModel);
    configuration.setFamilyFunction([](const std::string&, bool, bool) { return getTorvilanFamilyId(); });
    main = new TorvilanMain;
    mainProcess = main;
    main->Start();
}

void TorvilanCoreFactory::destroyMain(CoreBase*, DeInitSignal*)
{
    if (main != nullptr)
        (void)OSUtil::KillProcess(main->GetPid(), OSUtil::WAIT_INFINITE);  // another process, no time limit
    // The process must have ended before its object is deleted, because it runs on that object.
    delete main;
    main = nullptr;
    mainProcess = nullptr;
}

CoreFactory* createTorvilanCoreFactory()
{
    return new TorvilanCoreFactory;
}

bool isTorvilanModel(const std::string& model)
{
    // Only the first six characters count: P5107KA matches, while P5107 is too short and fails.
    return model.compare(0, MODEL_LENGTH, MODEL) == 0 && model.size() >= MODEL_LENGTH;
}

std::string getTorvilanFamilyId()
{
    return FAMILY_ID;
}
