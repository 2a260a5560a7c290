#pragma once

#include <cstdint>

#include "SigBase.h"

// The error that the next begin of fraction raises (the activity went past the last member). Sent by the
// cluster to its own fraction-collection process only. Only the thread that holds it touches it.
class FCClusterSetErrorOnBeginOfNextFractionSig : public SigBase
{
    TYPED_OBJECT(FCClusterSetErrorOnBeginOfNextFractionSig)

public:
    FCClusterSetErrorOnBeginOfNextFractionSig(int32_t errorNumber, int32_t triggerType, int32_t param);
    ~FCClusterSetErrorOnBeginOfNextFractionSig() override;

    int32_t getErrorNumber() const { return errorNumber; }
    int32_t getTriggerType() const { return triggerType; }
    int32_t getParam() const { return param; }

private:
    int32_t errorNumber;
    int32_t triggerType;
    int32_t param;
};
