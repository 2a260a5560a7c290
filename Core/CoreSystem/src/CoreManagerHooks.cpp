#include "CoreManagerHooks.h"

namespace
{
CoreManagerHooks& installed()
{
    static CoreManagerHooks hooks;
    return hooks;
}
}  // namespace

void setCoreManagerHooks(const CoreManagerHooks& hooks)
{
    installed() = hooks;
}

const CoreManagerHooks& getCoreManagerHooks()
{
    return installed();
}
