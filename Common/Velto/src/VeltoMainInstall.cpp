// The bus main's one plug into the static core: its maker is installed before main runs, so the static
// core makes the bus object in its first init phase.
#include "StaticCoreHooks.h"
#include "VeltoNetwork.h"

namespace
{
const bool veltoMainInstalled = [] {
    StaticCoreHooks hooks = getStaticCoreHooks();
    hooks.createVeltoMain = [] { return static_cast<VeltoMain*>(new VeltoNetwork); };
    setStaticCoreHooks(hooks);
    return true;
}();
} // namespace
