/*
 * Sets up the core's model check and family lookup, then makes and starts the valve's main
 * process, which it ends and deletes again on shutdown.
 */
#include "UniversalValveCoreFactory.h"

#include "CoreBase.h"
#include "OSUtil.h"
#include "UniversalValveMain.h"

namespace
{
constexpr const char* MODEL = "P5108K";
constexpr size_t MODEL_LENGTH = 6;
constexpr const char* FAMILY_ID = "4730";
}  // namespace

UniversalValveCoreFactory::UniversalValveCoreFactory() : CoreFactory(CORE_TYPE) {}

UniversalValveCoreFactory::~UniversalValveCoreFactory() = default;

void UniversalValveCoreFactory::createMain(CoreBase* core, InitSignal*)
{
    CoreConfiguration& configuration = core->getConfiguration();
    configuration.setTypeCheckFunction(&isUniversalValveModel);
    configuration.setFamilyFunction([](const std::string&, bool, bool) { return getUniversalValveFamilyId(); });
    main = new UniversalValveMain;
    // The base's pointer names the same object, so destroyMain clears both.
    mainProcess = main;
    main->Start();
}

void UniversalValveCoreFactory::destroyMain(CoreBase*, DeInitSignal*)
{
    // The process must have ended before its object is deleted. Without a main there is nothing to
    // kill.
    if (main != nullptr)
        (void)OSUtil::KillProcess(main->GetPid(), OSUtil::WAIT_INFINITE);  // another process, no time limit
    delete main;
    main = nullptr;
    mainProcess = nullptr;
}

CoreFactory* createUniversalValveCoreFactory() { return new UniversalValveCoreFactory; }

bool isUniversalValveModel(const std::string& model)
{
    // A short text is compared with the characters it has, so "P5108" and "" do not match, while
    // "P5108K-R" does.
    return model.compare(0, MODEL_LENGTH, MODEL) == 0 && model.size() >= MODEL_LENGTH;
}

std::string getUniversalValveFamilyId() { return FAMILY_ID; }
