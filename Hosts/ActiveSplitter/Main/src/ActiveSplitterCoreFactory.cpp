/*
 * Builds the active splitter's main process for a core and takes it down again, after giving the
 * core's configuration the splitter's model check and family.
 */
#include "ActiveSplitterCoreFactory.h"

#include "ActiveSplitterMain.h"
#include "CoreBase.h"
#include "OSUtil.h"

namespace
{
constexpr const char* MODEL = "P5113K";
// Must equal the length of MODEL, as it bounds the comparison below.
constexpr size_t MODEL_LENGTH = 6;
constexpr const char* FAMILY_ID = "4730";
}  // namespace

ActiveSplitterCoreFactory::ActiveSplitterCoreFactory() : CoreFactory(CORE_TYPE) {}

ActiveSplitterCoreFactory::~ActiveSplitterCoreFactory() = default;

void ActiveSplitterCoreFactory::createMain(CoreBase* core, InitSignal*)
{
    CoreConfiguration& configuration = core->getConfiguration();
    configuration.setTypeCheckFunction(&isActiveSplitterModel);
    // The family is the same for every model and option, so the arguments are ignored.
    configuration.setFamilyFunction([](const std::string&, bool, bool) { return getActiveSplitterFamilyId(); });
    main = new ActiveSplitterMain;
    mainProcess = main;
    main->Start();
}

void ActiveSplitterCoreFactory::destroyMain(CoreBase*, DeInitSignal*)
{
    // The process has to be ended before its object is deleted, or its thread could still be using
    // it. Without a main, the delete does nothing.
    if (main != nullptr)
        (void)OSUtil::KillProcess(main->GetPid(), OSUtil::WAIT_INFINITE);  // another process, no time limit
    delete main;
    main = nullptr;
    mainProcess = nullptr;
}

CoreFactory* createActiveSplitterCoreFactory() { return new ActiveSplitterCoreFactory; }

bool isActiveSplitterModel(const std::string& model)
{
    // Case counts and anything may follow the prefix: "P5113KX" matches, "P5113" is too short.
    return model.size() >= MODEL_LENGTH && model.compare(0, MODEL_LENGTH, MODEL) == 0;
}

std::string getActiveSplitterFamilyId() { return FAMILY_ID; }
