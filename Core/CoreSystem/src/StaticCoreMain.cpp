#include "StaticCoreMain.h"

#include "ServiceSlot.h"
#include "StaticCoreMainMaker.h"
#include "StaticCorePlatform.h"

StaticCoreMain::StaticCoreMain(const std::string& coreName) : StaticCoreBase(coreName, CORE_TYPE) {}

StaticCoreMain::~StaticCoreMain() = default;

namespace
{
// The static core object of the program and the platform reference of the static core manager.
class StaticCoreMainProvider final : public StaticCoreMainMaker, public StaticCorePlatform
{
public:
    CoreBase* create(const std::string& coreName) override { return new StaticCoreMain(coreName); }
    void start() override { StaticCoreBase::startPlatform(); }
    void stop() override { StaticCoreBase::stopPlatform(); }
};

StaticCoreMainProvider provider;
const ServiceSlot<StaticCoreMainMaker>::Registrar coreMakerRegistrar(provider);
const ServiceSlot<StaticCorePlatform>::Registrar platformRegistrar(provider);
}  // namespace
