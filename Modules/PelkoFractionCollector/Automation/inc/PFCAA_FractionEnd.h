#pragma once

#include "PelkoFCAutomationAction.h"

#include <cstdint>
#include <string>

// The end of a fraction: the fraction valve leaves the collect position unless FCValveInCollectPos keeps it
// there. Used like every action by the thread that holds it.
class PFCAA_FractionEnd : public PelkoFCAutomationAction
{
    TYPED_OBJECT(PFCAA_FractionEnd)

public:
    PFCAA_FractionEnd();
    PFCAA_FractionEnd(int32_t internalId, int32_t clientHandle, uint8_t valveInCollectPos,
                      FractionCollectionHWIFSig* request);
    ~PFCAA_FractionEnd() override;

    std::string printParams(const std::string& indent) override;

    uint8_t FCValveInCollectPos = 0;
};
