/*
 * Fills the signal with the socket, connection index and error number its maker passes.
 */
#include "TelnetCloseSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(TelnetCloseSig, SigBase, SignalType::KIND_SIGNAL, "TelnetCloseSig")

TelnetCloseSig::TelnetCloseSig(int32_t closedSocket, uint8_t index, int32_t lastError)
    : socket(closedSocket), connection(index), error(lastError)
{
}
