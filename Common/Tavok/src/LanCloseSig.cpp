/*
 * Tells the LAN transport that a connection's receiver has stopped, with the socket error or 0 for
 * none.
 */
#include "LanCloseSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(LanCloseSig, SigBase, SignalType::KIND_SIGNAL, "LanCloseSig", &newTypedObject<LanCloseSig>)

LanCloseSig::LanCloseSig() = default;

LanCloseSig::LanCloseSig(int32_t closedSocket, uint8_t slotIndex, int32_t closeError)
    : socket(closedSocket), slot(slotIndex), error(closeError)
{
}

LanCloseSig::~LanCloseSig() = default;
