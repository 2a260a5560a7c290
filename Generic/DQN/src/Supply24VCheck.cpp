/*
 * Judges batches of 24 V samples by counting consecutive bad ones. The counters are members, so a
 * run that starts at the end of one batch goes on in the next.
 */
#include "Supply24VCheck.h"

namespace
{
constexpr uint32_t CLASS_LIMITS[] = {559, 1024, 1955};
}  // namespace

uint32_t Supply24VCheck::currentLimit(uint8_t deviceClass)
{
    // Classes from 2 up share the last limit, 1955.
    return CLASS_LIMITS[deviceClass < 2 ? deviceClass : 2];
}

Supply24VCheck::Result Supply24VCheck::check(const uint32_t (&voltage)[SAMPLES], const uint32_t (&current)[SAMPLES],
                                             bool firstBatch, uint32_t limit)
{
    for (uint32_t i = 0; i < SAMPLES; ++i)
    {
        // Settling samples of the first batch skip the low test but not the overcurrent test. A
        // sample is low when voltage and current both are.
        if (!firstBatch || i >= SETTLING_SAMPLES)
        {
            if (voltage[i] < LOW_VOLTAGE && current[i] < LOW_CURRENT)
            {
                if (++lowCount >= LOW_COUNT)
                {
                    lowCount = 0;
                    return BELOW_LIMIT;
                }
            }
            else
                lowCount = 0;
        }
        if (current[i] > limit)
        {
            if (++overCount >= OVER_COUNT)
            {
                overCount = 0;
                return OVER_LIMIT;
            }
        }
        else
            overCount = 0;
    }
    return OK;
}
