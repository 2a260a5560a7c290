/*
 * Builds the fraction-end action and adds its valve flag to the common parameter text.
 */
#include "PFCAA_FractionEnd.h"

PFCAA_FractionEnd::PFCAA_FractionEnd() : PelkoFCAutomationAction(KIND_FRACTION_END, "PFCAA_FractionEnd", 0, 0, nullptr)
{
}

PFCAA_FractionEnd::PFCAA_FractionEnd(int32_t internalId, int32_t clientHandle, uint8_t valveInCollectPos,
                                     FractionCollectionHWIFSig* request)
    : PelkoFCAutomationAction(KIND_FRACTION_END, "PFCAA_FractionEnd", internalId, clientHandle, request),
      FCValveInCollectPos(valveInCollectPos)
{
}

PFCAA_FractionEnd::~PFCAA_FractionEnd() = default;

std::string PFCAA_FractionEnd::printParams(const std::string& indent)
{
    // std::to_string promotes the uint8_t to int, so a flag of 1 prints as the digit 1 and not as
    // a control character.
    return PelkoFCAutomationAction::printParams(indent) +
           ", FCValveInCollectPos=" + std::to_string(FCValveInCollectPos);
}
