#include "RawDataGroup.h"

#include "DynamicCoreParts.h"
#include "OSUtil.h"
#include "RawDataManagerProcess.h"
#include "RawDataStorageProcess.h"
#include "RawDataTimerProcess.h"

namespace
{
// The core part "RawDataGroup": the block's raw-data processes.
class RawDataPart final : public DynamicCoreGroup
{
    RawDataGroup group;
};

class RawDataPartMaker final : public DynamicGroupMaker
{
public:
    std::unique_ptr<DynamicCoreGroup> create(const DynamicCoreSetup&, InitSignal&) override
    {
        return std::make_unique<RawDataPart>();
    }
};

RawDataPartMaker partMaker;
const DynamicCoreParts::GroupRegistrar partRegistrar("RawDataGroup", partMaker);
}  // namespace

RawDataGroup::RawDataGroup()
    : storage(std::make_unique<RawDataStorageProcess>()), manager(std::make_unique<RawDataManagerProcess>(true)),
      timer(std::make_unique<RawDataTimerProcess>())
{
    storage->Start();
    manager->Start();
    timer->Start();
}

RawDataGroup::~RawDataGroup()
{
    timer->terminate();
    (void)OSUtil::KillProcess(manager->GetPid(), OSUtil::WAIT_INFINITE);
    (void)OSUtil::KillProcess(storage->GetPid(), OSUtil::WAIT_INFINITE);
    timer.reset();
    manager.reset();
    storage.reset();
}
