/*
 * Builds the action that allocates or releases the robot and adds DoAlloc to the common parameter
 * text.
 */
#include "PFCAA_TransportAllocation.h"

PFCAA_TransportAllocation::PFCAA_TransportAllocation()
    : PelkoFCAutomationAction(KIND_TRANSPORT_ALLOCATION, "PFCAA_TransportAllocation", 0, 0, nullptr)
{
}

// grantedHandle is no parameter: it starts at 0 and has to be set once an allocation is granted.
// printParams does not show it.
PFCAA_TransportAllocation::PFCAA_TransportAllocation(int32_t internalId, int32_t clientHandle, uint8_t doAlloc,
                                                     FractionCollectionHWIFSig* request)
    : PelkoFCAutomationAction(KIND_TRANSPORT_ALLOCATION, "PFCAA_TransportAllocation", internalId, clientHandle,
                              request),
      DoAlloc(doAlloc)
{
}

PFCAA_TransportAllocation::~PFCAA_TransportAllocation() = default;

std::string PFCAA_TransportAllocation::printParams(const std::string& indent)
{
    return PelkoFCAutomationAction::printParams(indent) + ", DoAlloc=" + std::to_string(DoAlloc);
}
