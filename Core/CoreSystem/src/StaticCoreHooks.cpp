#include "StaticCoreHooks.h"

namespace
{
StaticCoreHooks& installed()
{
    static StaticCoreHooks hooks;
    return hooks;
}
}  // namespace

void setStaticCoreHooks(const StaticCoreHooks& hooks)
{
    installed() = hooks;
}

const StaticCoreHooks& getStaticCoreHooks()
{
    return installed();
}
