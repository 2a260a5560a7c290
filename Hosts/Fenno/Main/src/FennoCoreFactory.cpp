#include "FennoCoreFactory.h"

#include "CoreBase.h"
#include "FennoMain.h"
#include "OSUtil.h"
#include "VersionInfo.h"

namespace
{
constexpr const char* MODEL_A = "P5110K";
constexpr const char* MODEL_B = "P5111K";
constexpr size_t MODEL_LENGTH = 6;
constexpr const char* FAMILY_ID = "4730";
constexpr const char* FUME_OPTION = "FUME";

bool is(const std::string& model, const char* wanted)
{
    return model.compare(0, MODEL_LENGTH, wanted) == 0;
}
}  // namespace

FennoCoreFactory::FennoCoreFactory(const std::string& model) : CoreFactory(CORE_TYPE), model(model) {}

FennoCoreFactory::~FennoCoreFactory() = default;

bool FennoCoreFactory::preInit(CoreBase*)
{
    return false;
}

void FennoCoreFactory::createMain(CoreBase* core, InitSignal*)
{
    CoreConfiguration& configuration = core->getConfiguration();
    configuration.setTypeCheckFunction(&isFennoModel);
    configuration.setFamilyFunction([](const std::string&, bool, bool) { return getFennoFamilyId(); });
    main = new FennoMain(model);
    mainProcess = main;
    main->Start();
}

void FennoCoreFactory::destroyMain(CoreBase*, DeInitSignal*)
{
    if (main != nullptr)
        (void)OSUtil::KillProcess(main->GetPid(), OSUtil::WAIT_INFINITE);  // another process, no time limit
    delete main;
    main = nullptr;
    mainProcess = nullptr;
}

CoreFactory* createFennoCoreFactoryA()
{
    return new FennoCoreFactory(MODEL_A);
}

CoreFactory* createFennoCoreFactoryB()
{
    return new FennoCoreFactory(MODEL_B);
}

bool isFennoModel(const std::string& model)
{
    if (VersionInfo::HasOption(FUME_OPTION))
        return is(model, MODEL_A);
    if (!is(model, MODEL_A) && !is(model, MODEL_B))
        return false;
    // The second model's core asked to host the first: its stored settings do not fit, start cold.
    if (is(VersionInfo::GetType(), MODEL_B) && is(model, MODEL_A))
        VersionInfo::SetColdStart(true);
    return true;
}

std::string getFennoFamilyId()
{
    return FAMILY_ID;
}
