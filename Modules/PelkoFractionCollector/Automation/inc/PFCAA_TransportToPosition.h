#pragma once

#include "PelkoFCAutomationAction.h"
#include "ODF_LocationAddress.h"
#include "TransportPosState.h"

#include <cstdint>
#include <string>

// A move of the fraction-valve tool to the position the fraction collection asked for: its alias location
// (T, R, U, row, column) and the transport target it maps to. Used like every action by the thread that holds it.
class PFCAA_TransportToPosition : public PelkoFCAutomationAction
{
    TYPED_OBJECT(PFCAA_TransportToPosition)

public:
    PFCAA_TransportToPosition();
    PFCAA_TransportToPosition(int32_t internalId, int32_t clientHandle, const ODF_LocationAddress& alias,
                              FractionCollectionHWIFSig* request);
    ~PFCAA_TransportToPosition() override;

    std::string printParams(const std::string& indent) override;

    ODF_LocationAddress TRURC_SetPos_Alias;
    TransportPosState target;
};
