#include "PartnerMessageSig.h"

#include "RemoteMessageKind.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(PartnerMessageSig, RemoteWrapperSig, SignalType::KIND_SIGNAL, "PartnerMessageSig")

PartnerMessageSig::PartnerMessageSig() : RemoteWrapperSig(WRAPPER_PARTNER, 0) {}

void PartnerMessageSig::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    RemoteWrapperSig::SerializeData(mode, cursor, remaining);
    serializeI32(partnerValue1, mode, cursor, remaining);
    serializeU32(partnerValue2, mode, cursor, remaining);
    serializeU32(partnerValue3, mode, cursor, remaining);
}
