#include "CosyProcesses.h"

#include "ClockManager.h"
#include "CosyManager.h"
#include "CounterManager.h"
#include "SyncManager.h"
#include "DynamicCoreParts.h"

namespace
{
// The core part "CosyGroup": the block's sequencer processes.
class SequencerPart final : public DynamicCoreGroup
{
    CosyProcesses processes;
};

class SequencerPartMaker final : public DynamicGroupMaker
{
public:
    std::unique_ptr<DynamicCoreGroup> create(const DynamicCoreSetup&, InitSignal&) override
    {
        return std::make_unique<SequencerPart>();
    }
};

SequencerPartMaker partMaker;
const DynamicCoreParts::GroupRegistrar partRegistrar("CosyGroup", partMaker);
}  // namespace

CosyProcesses::CosyProcesses()
{
    manager = std::make_unique<CosyManager>();
    manager->Start();
    syncManager = std::make_unique<SyncManager>();
    syncManager->Start();
    counterManager = std::make_unique<CounterManager>();
    counterManager->Start();
    clockManager = std::make_unique<ClockManager>();
    clockManager->Start();
    manager->setHelpers(syncManager->GetPid(), counterManager->GetPid(), clockManager->GetPid());
}

// The manager goes first: its lists are ended before the helpers they talk to.
CosyProcesses::~CosyProcesses()
{
    manager.reset();
}
