#include "RawDataGroup.h"

#include "DynamicCoreParts.h"
#include "RawDataManagerProcess.h"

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

RawDataGroup::RawDataGroup() : manager(std::make_unique<RawDataManagerProcess>())
{
    manager->Start();
}

RawDataGroup::~RawDataGroup() = default;
