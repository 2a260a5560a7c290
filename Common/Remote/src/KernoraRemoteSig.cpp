#include "KernoraRemoteSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(KernoraRemoteSig, RemoteSig, SignalType::KIND_SIGNAL, KernoraRemoteSig::CLASS_ID,
                    "KernoraRemoteSig", &newTypedObject<KernoraRemoteSig>)

KernoraRemoteSig::KernoraRemoteSig() = default;

void KernoraRemoteSig::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    RemoteSig::SerializeData(mode, cursor, remaining);
    serializeU16(data16, mode, cursor, remaining);
    serializeU32(data32, mode, cursor, remaining);
}
