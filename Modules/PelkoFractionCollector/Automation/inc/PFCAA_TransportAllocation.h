#pragma once

#include "PelkoFCAutomationAction.h"

#include <cstdint>
#include <string>

// An allocation of the robot (DoAlloc 1) or the release of the action's handle (DoAlloc 0); grantedHandle is
// the handle a granted allocation carries. Used like every action by the thread that holds it.
class PFCAA_TransportAllocation : public PelkoFCAutomationAction
{
    TYPED_OBJECT(PFCAA_TransportAllocation)

public:
    PFCAA_TransportAllocation();
    PFCAA_TransportAllocation(int32_t internalId, int32_t clientHandle, uint8_t doAlloc,
                              FractionCollectionHWIFSig* request);
    ~PFCAA_TransportAllocation() override;

    std::string printParams(const std::string& indent) override;

    uint8_t DoAlloc = 0;
    int32_t grantedHandle = 0;
};
