#pragma once

#include <cstdint>
#include <functional>
#include <string>

class CoreBase;

// What the core managers need of the core mains, which are built on top of this library: the makers of
// the core objects and the counted reference on the platform services of the static core. The library
// of the core mains installs them before any core is built. A core whose maker is missing is not built
// (the manager panics and runs its phases without a core object); a missing platform reference is no
// reference to take. Installed before any core is built; then any thread may read them.
struct CoreManagerHooks
{
    // The static core object of that name.
    std::function<CoreBase*(const std::string& coreName)> createStaticCoreMain;
    // A dynamic core object: the core base kind (core types 3 and 5) and the core main kind (4, 6, 7 and
    // 8). serial is none for a dynamic core of the module itself.
    std::function<CoreBase*(const std::string& coreName, int32_t coreType, const std::string& model,
                            const char* serial)>
        createDynamicCoreBase;
    std::function<CoreBase*(const std::string& coreName, int32_t coreType, const std::string& model,
                            const char* serial)>
        createDynamicCoreMain;
    // One more and one less reference on the static core's platform services.
    std::function<void()> startPlatform;
    std::function<void()> stopPlatform;
};

// Replaces the installed hooks.
void setCoreManagerHooks(const CoreManagerHooks& hooks);
const CoreManagerHooks& getCoreManagerHooks();
