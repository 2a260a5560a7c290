#include "StaticCoreMain.h"

#include "CoreManagerHooks.h"

StaticCoreMain::StaticCoreMain(const std::string& coreName) : StaticCoreBase(coreName, CORE_TYPE) {}

StaticCoreMain::~StaticCoreMain() = default;

namespace
{
// Installs the maker of the static core and the platform reference of the static core manager, keeping
// the other hooks.
bool InstallStaticCoreMain()
{
    CoreManagerHooks hooks = getCoreManagerHooks();
    hooks.createStaticCoreMain = [](const std::string& coreName) -> CoreBase* { return new StaticCoreMain(coreName); };
    hooks.startPlatform = &StaticCoreBase::startPlatform;
    hooks.stopPlatform = &StaticCoreBase::stopPlatform;
    setCoreManagerHooks(hooks);
    return true;
}

[[maybe_unused]] const bool staticCoreMainInstalled = InstallStaticCoreMain();
}  // namespace
