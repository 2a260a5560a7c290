#include "DiagSlaveCheck.h"

#include "Assertion.h"
#include "CoreConfiguration.h"
#include "DiagKinds.h"

void checkFlashOnSlave(int32_t kind, const char* text)
{
    // A block without a core record is no slave core.
    if (kind != DIAG_FLASH || !CoreConfiguration::Exists())
        return;
    const CoreConfiguration* core = CoreConfiguration::Current();
    if (core->GetType() == 6 || core->GetType() == 8)
        PANIC(text);
}
