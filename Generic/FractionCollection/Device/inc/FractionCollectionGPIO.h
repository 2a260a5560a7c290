#pragma once

#include <cstdint>
#include <string>

#include "FractionCollectionExternalTriggerSource.h"

class GPIOParametersComplete;

// A peak-trigger input of the external connector as an external trigger source, under its line number:
// while its settings say on, its in- and out-of-peak reports become begin and pre-end triggers. Used on
// the thread of its device's process.
class FractionCollectionGPIO : public FractionCollectionExternalTriggerSource
{
    TYPED_OBJECT(FractionCollectionGPIO)

public:
    FractionCollectionGPIO(int32_t targetPid, uint16_t key, const std::string& name);

    // runTime in milliseconds of run time; state 1 in peak.
    void eventFromRemoteGPIO(int32_t runTime, int32_t state, const GPIOParametersComplete& settings) const;
};
