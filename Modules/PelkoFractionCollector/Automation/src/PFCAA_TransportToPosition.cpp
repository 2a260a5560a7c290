/*
 * Builds the action that moves the valve tool and prints the alias location it was asked for.
 */
#include "PFCAA_TransportToPosition.h"

PFCAA_TransportToPosition::PFCAA_TransportToPosition()
    : PelkoFCAutomationAction(KIND_TRANSPORT_TO_POSITION, "PFCAA_TransportToPosition", 0, 0, nullptr)
{
}

// Only the alias is taken over; target stays default-constructed, so whoever runs the move must
// first fill it with the transport target of the alias. printParams does not show target.
PFCAA_TransportToPosition::PFCAA_TransportToPosition(int32_t internalId, int32_t clientHandle,
                                                     const ODF_LocationAddress& alias,
                                                     FractionCollectionHWIFSig* request)
    : PelkoFCAutomationAction(KIND_TRANSPORT_TO_POSITION, "PFCAA_TransportToPosition", internalId, clientHandle,
                              request),
      TRURC_SetPos_Alias(alias)
{
}

PFCAA_TransportToPosition::~PFCAA_TransportToPosition() = default;

std::string PFCAA_TransportToPosition::printParams(const std::string& indent)
{
    return PelkoFCAutomationAction::printParams(indent) + ", TRURC_SetPos_Alias=(" + TRURC_SetPos_Alias.ToString() +
           ")";
}
