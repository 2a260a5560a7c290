/*
 * Carries two signed 16-bit values as a plain signal whose registration gives, beyond the name, a
 * class id and a function that makes the object.
 */
#include "RemoteDqnValvePosSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(RemoteDqnValvePosSig, RemoteSig, SignalType::KIND_SIGNAL, RemoteDqnValvePosSig::CLASS_ID,
                    "RemoteDqnValvePosSig", &newTypedObject<RemoteDqnValvePosSig>)

RemoteDqnValvePosSig::RemoteDqnValvePosSig() = default;

RemoteDqnValvePosSig::RemoteDqnValvePosSig(int16_t selector, int16_t position) : selector(selector), position(position)
{
}

void RemoteDqnValvePosSig::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    // Base data comes first, and a reader must take the fields in this same order.
    RemoteSig::SerializeData(mode, cursor, remaining);
    serializeI16(selector, mode, cursor, remaining);
    serializeI16(position, mode, cursor, remaining);
}
