#pragma once

#include "PelkoFCAutomationAction.h"

#include <cstdint>
#include <string>

// The begin of a fraction: the fraction valve switched to collect. Used like every action by the thread that holds it.
class PFCAA_FractionStart : public PelkoFCAutomationAction
{
    TYPED_OBJECT(PFCAA_FractionStart)

public:
    PFCAA_FractionStart();
    PFCAA_FractionStart(int32_t internalId, int32_t clientHandle, FractionCollectionHWIFSig* request);
    ~PFCAA_FractionStart() override;
};
