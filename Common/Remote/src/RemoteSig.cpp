/*
 * Defines the base signal that carries a socket number and serializes it after the SigBase part.
 */
#include "RemoteSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(RemoteSig, SigBase, SignalType::KIND_SIGNAL, RemoteSig::CLASS_ID, "RemoteSig",
                    &newTypedObject<RemoteSig>)

RemoteSig::RemoteSig() = default;

RemoteSig::RemoteSig(uint16_t socketId) : rsid(socketId) {}

void RemoteSig::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    SigBase::SerializeData(mode, cursor, remaining);
    // Derived signals that call this method first get their own fields after the socket number.
    serializeU16(rsid, mode, cursor, remaining);
}
