#include "DiagSlaveCheck.h"

#include "Assertion.h"
#include "CoreConfiguration.h"
#include "DiagKinds.h"

void checkFlashOnSlave(int32_t kind, const char* text)
{
    if (kind != DIAG_FLASH)
        return;
    const CoreConfiguration* core = CoreConfiguration::Current();
    if (core != nullptr && (core->GetType() == 6 || core->GetType() == 8))
        PANIC(text);
}
