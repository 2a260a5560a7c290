/*
 * Collects the peer addresses of the used LAN slots; a reader counts the index up until getAddress
 * returns false, which leaves address untouched.
 */
#include "LanClientListSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(LanClientListSig, SigBase, SignalType::KIND_SIGNAL, "LanClientListSig",
                    &newTypedObject<LanClientListSig>)

LanClientListSig::LanClientListSig() = default;

LanClientListSig::~LanClientListSig() = default;

bool LanClientListSig::getAddress(uint8_t index, uint32_t& address) const
{
    if (index >= addresses.size())
        return false;
    address = addresses[index];
    return true;
}
