/*
 * Builds the fraction-start action, which has no fields of its own and so keeps the base's
 * parameter text.
 */
#include "PFCAA_FractionStart.h"

PFCAA_FractionStart::PFCAA_FractionStart()
    : PelkoFCAutomationAction(KIND_FRACTION_START, "PFCAA_FractionStart", 0, 0, nullptr)
{
}

PFCAA_FractionStart::PFCAA_FractionStart(int32_t internalId, int32_t clientHandle, FractionCollectionHWIFSig* request)
    : PelkoFCAutomationAction(KIND_FRACTION_START, "PFCAA_FractionStart", internalId, clientHandle, request)
{
}

PFCAA_FractionStart::~PFCAA_FractionStart() = default;
