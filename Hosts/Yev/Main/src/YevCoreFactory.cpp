/*
 * Creates and destroys the YevMain process for the core and tells the core which models belong to
 * this family. createMain() installs the model check and the family lookup before the process
 * starts; destroyMain() ends the process before deleting it.
 */
#include "YevCoreFactory.h"

#include "CoreBase.h"
#include "OSUtil.h"
#include "YevMain.h"

namespace
{
constexpr const char* MODEL = "P5109K";
constexpr size_t MODEL_LENGTH = 6;
constexpr const char* FAMILY_ID = "4780";
}  // namespace

YevCoreFactory::YevCoreFactory() : CoreFactory(CORE_TYPE) {}

YevCoreFactory::~YevCoreFactory() = default;

void YevCoreFactory::createMain(CoreBase* core, InitSignal*)
{
    CoreConfiguration& configuration = core->getConfiguration();
    configuration.setTypeCheckFunction(&isYevModel);
    configuration.setFamilyFunction([](const std::string&, bool, bool) { return getYevFamilyId(); });
    main = new YevMain;
    mainProcess = main;
    main->Start();
}

void YevCoreFactory::destroyMain(CoreBase*, DeInitSignal*)
{
    // The process must have ended before the delete, as it would otherwise run on a freed object.
    if (main != nullptr)
        (void)OSUtil::KillProcess(main->GetPid(), OSUtil::WAIT_INFINITE);  // another process, no time limit
    delete main;
    main = nullptr;
    mainProcess = nullptr;
}

CoreFactory* createYevCoreFactory()
{
    return new YevCoreFactory;
}

bool isYevModel(const std::string& model)
{
    // Only the prefix is compared, so P5109K-X matches while a shorter name does not.
    return model.size() >= MODEL_LENGTH && model.compare(0, MODEL_LENGTH, MODEL) == 0;
}

std::string getYevFamilyId()
{
    return FAMILY_ID;
}
